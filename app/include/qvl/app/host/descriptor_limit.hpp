// How many descriptors the process may hold open, and how many of them the
// web host's connections may take. Desktops commonly start programs with a
// soft limit of 1,024 under a much higher hard one; past the soft limit a
// connection, a tree file or a media file can no longer be opened, so the
// host raises it and keeps its connections well below whatever it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvl::app::host {

//! Raises the soft limit on open descriptors to the hard limit (the
//! program waits on its descriptors with poll and epoll, never select, so
//! any number is fine) and gives the soft limit in force afterwards.
std::uint64_t raise_descriptor_limit();

//! The most connections waiting for a request head that a host may hold
//! under `limit` descriptors while `workers` more serve requests: the rest
//! stays free for the trees, media and files the calls open.
std::size_t waiting_connections_within(std::uint64_t limit, std::size_t workers);

}  // namespace qvl::app::host

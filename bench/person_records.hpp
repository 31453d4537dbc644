// What the benchmarks build their trees from: the persons, shared so every
// benchmark tree has the same names, sexes and birth dates, and the
// temporary tree files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include "qvl/store/facts/fact.hpp"
#include "qvl/store/people/person.hpp"

namespace qvl::bench {

inline const char* const kGiven[] = {"Anna", "Nils", "Eva",  "Olaf", "Ida",   "Per",  "Kari", "Joan",
                                     "Erik", "Sara", "Lars", "Maja", "Johan", "Elin", "Karl", "Emma"};
inline const char* const kSurnames[] = {"Berg",     "Lund",   "Holm",  "Dahl",   "Strand", "Lindqvist", "Ek",
                                        "Sandberg", "Nyberg", "Öberg", "Åström", "Falk",   "Hedlund",   "Wikström"};

// A tree file in the temporary folder, named after the stem and this process.
inline std::string temp_tree_path(const char* stem) {
  return (std::filesystem::temp_directory_path() / (std::string(stem) + "-" + std::to_string(::getpid()) + ".qvl"))
      .string();
}

// Removes the tree file with its journal files.
inline void remove_tree(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
}

// The input of the i-th benchmark person: one preferred name and a
// preferred birth fact.
inline store::NewPersonRecord person_record(int i) {
  store::NewPersonRecord record;
  core::PersonName name;
  name.given = kGiven[i % std::size(kGiven)];
  name.surname = kSurnames[(i / 7) % std::size(kSurnames)];
  name.preferred = true;
  record.person.names.push_back(std::move(name));
  record.person.sex = i % 2 ? core::Sex::Male : core::Sex::Female;
  store::FactInput birth;
  birth.tag = "BIRT";
  birth.date_text = std::to_string(1 + i % 28) + " Mar " + std::to_string(1700 + i % 300);
  birth.preferred = true;
  record.facts.push_back(std::move(birth));
  return record;
}

}  // namespace qvl::bench

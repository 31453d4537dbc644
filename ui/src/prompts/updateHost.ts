// The host the update check contacts, named in the update question. A
// setting of the build (VITE_QUORVEL_UPDATE_HOST) so that a build with
// another update endpoint names its own server; the default is the host of
// the program's built-in endpoint.
const configured: unknown = import.meta.env.VITE_QUORVEL_UPDATE_HOST;

export const UPDATE_HOST = typeof configured === "string" && configured.trim() !== "" ? configured.trim() : "updates.quorvel.org";

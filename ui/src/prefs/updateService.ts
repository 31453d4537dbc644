// Whether this build has the update service: a setting of the build
// (VITE_QUORVEL_UPDATES), which the program's build sets to "true" only when
// it has both the manifest's address and the key releases are checked with.
// Without the service no menu item or option offers a check that could only
// fail.
const configured: unknown = import.meta.env.VITE_QUORVEL_UPDATES;

export const UPDATES_BUILT = configured === "true";

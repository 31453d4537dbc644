// The platform the window runs on, as far as the screens care: Apple systems
// name their command key and file manager differently from the others.
export type Platform = "apple" | "other";

/** Apple when the browser's platform name says so. */
export function detectPlatform(platformName: string = globalThis.navigator?.platform ?? ""): Platform {
  return /Mac|iPhone|iPad/.test(platformName) ? "apple" : "other";
}

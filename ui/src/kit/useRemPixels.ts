// Lengths in rem as whole pixels, for the lists that place their rows by
// number rather than by the style sheet. The root font size follows the
// user's default font size, so rows sized this way grow with the text they
// hold; one probe a root em wide reports when that size changes.
import { useSyncExternalStore } from "react";

/** The root font size a browser starts with, and the one used where nothing is laid out. */
const USUAL_ROOT_PIXELS = 16;

/**
 * `rem` root ems in whole pixels: rows stacked by multiplying their height
 * stay on the pixel grid, and at the usual 16 pixels a height of n / 16 rem
 * is exactly n pixels.
 */
export function remPixels(rem: number, rootPixels: number): number {
  return Math.round(rem * rootPixels);
}

function readRootPixels(): number {
  const size = Number.parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(size) && size > 0 ? size : USUAL_ROOT_PIXELS;
}

const listeners = new Set<() => void>();
// Read once while anything listens; a list mounted later reads afresh.
let rootPixels: number | null = null;
let stopWatching: (() => void) | null = null;

function watchRoot(): () => void {
  if (typeof ResizeObserver === "undefined") return () => {};
  const probe = document.createElement("div");
  probe.setAttribute("aria-hidden", "true");
  probe.style.cssText = "position:absolute;top:0;left:0;width:1rem;height:0;overflow:hidden;visibility:hidden;pointer-events:none";
  document.body.append(probe);
  const observer = new ResizeObserver(() => {
    const now = readRootPixels();
    if (now === rootPixels) return;
    rootPixels = now;
    for (const listener of listeners) listener();
  });
  observer.observe(probe);
  return () => {
    observer.disconnect();
    probe.remove();
  };
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  stopWatching ??= watchRoot();
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    stopWatching?.();
    stopWatching = null;
    rootPixels = null;
  };
}

function currentRootPixels(): number {
  rootPixels ??= readRootPixels();
  return rootPixels;
}

/** `rem` in whole pixels at the page's root font size, again whenever that size changes. */
export function useRemPixels(rem: number): number {
  const root = useSyncExternalStore(subscribe, currentRootPixels, () => USUAL_ROOT_PIXELS);
  return remPixels(rem, root);
}

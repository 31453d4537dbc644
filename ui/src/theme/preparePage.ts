// What the page does before its first screen is drawn: the error hook
// first, so that errors while drawing are caught, then the style sheet and
// the stored theme, interface and density on the root element, followed
// from then on as the preferences and the computer's appearance change,
// and the guards that keep links and dropped files from taking the window
// away.
import "./index.css";
import { installErrorHook } from "../errors/errorHook";
import { guardDrops } from "../kit/dropGuard";
import { guardLinks } from "../kit/linkGuard";
import { followAppearance } from "./themes";

/** Gives the function that stops following the appearance, links and drops. */
export function preparePage(root: HTMLElement = document.documentElement): () => void {
  installErrorHook();
  const stopAppearance = followAppearance(root);
  const stopLinks = guardLinks(root.ownerDocument);
  const stopDrops = guardDrops(root.ownerDocument);
  return () => {
    stopAppearance();
    stopLinks();
    stopDrops();
  };
}

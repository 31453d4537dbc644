// What the page does before its first screen is drawn: the error hook
// first, so that errors while drawing are caught, then the style sheet and
// the stored theme, interface and density on the root element, followed
// from then on as the preferences and the computer's appearance change.
import "./index.css";
import { installErrorHook } from "../errors/errorHook";
import { followAppearance } from "./themes";

/** Gives the function that stops following the appearance. */
export function preparePage(root: HTMLElement = document.documentElement): () => void {
  installErrorHook();
  return followAppearance(root);
}

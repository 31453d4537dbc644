// Which of the two interfaces the page shows. Components choose their
// markup by it and re-render when the user switches.
import { usePreference } from "../prefs/hooks";

/** Whether the modern interface is shown, re-rendering its component when the interface changes. */
export function useIsModernInterface(): boolean {
  return usePreference("general.interface")[0] === "modern";
}

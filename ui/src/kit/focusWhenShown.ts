// When a dialog closes on something new — a person added, a search hit
// opened, a report made — the keyboard belongs on that new thing, yet it is
// drawn a moment later, after the tree or the workspace has loaded it. The
// request waits for it and focuses it, so the keyboard never falls to the
// page body; the user who has meanwhile put the focus in a field, or opened
// another dialog, keeps it there.

// Long enough for a report of a large tree to show its first page.
const WAIT_MS = 15000;
const SETTLE_MS = 1500;

/** Elements that are drawn and can be seen; a hidden copy is passed over. */
function shown(element: Element): element is HTMLElement | SVGElement {
  return (element instanceof HTMLElement || element instanceof SVGElement) && element.getClientRects().length > 0;
}

/**
 * Focuses the first shown element that one of `selectors` matches, tried in
 * order, as soon as there is one and the dialog that asked has closed; an
 * element that takes no focus of its own is given a focus that Tab does not
 * stop at; drawn again soon after, the new one takes the focus. A key or a
 * press of the user's, or another dialog, withdraws the request, as does the
 * function answered.
 */
export function focusWhenShown(selectors: readonly string[]): () => void {
  const asking = document.activeElement?.closest("dialog") ?? null;
  let done = false;
  const stop = () => {
    done = true;
    observer.disconnect();
    clearTimeout(timer);
    document.removeEventListener("keydown", onUser, true);
    document.removeEventListener("pointerdown", onUser, true);
  };
  const askingOpen = () => asking !== null && asking.isConnected && asking.open;
  // Keys and presses inside the dialog that asked are what closes it.
  const onUser = (event: Event) => {
    if (!askingOpen() || !(event.target instanceof Node && asking!.contains(event.target))) stop();
  };
  // A target drawn again a moment later (the tree laid out anew around the
  // person) takes the focus with it: the focus follows while the page settles.
  let focused: Element | null = null;
  const attempt = () => {
    if (done || askingOpen()) return;
    if (document.querySelector("dialog[open]")) return stop();
    if (focused?.isConnected) return;
    for (const selector of selectors) {
      const target = Array.from(document.querySelectorAll(selector)).find(shown);
      if (!target) continue;
      if (target.tabIndex < 0 && !target.hasAttribute("tabindex")) target.setAttribute("tabindex", "-1");
      target.focus();
      if (!focused) setTimeout(stop, SETTLE_MS);
      focused = target;
      return;
    }
  };
  const observer = new MutationObserver(attempt);
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["class", "aria-selected", "data-person"] });
  const timer = setTimeout(stop, WAIT_MS);
  document.addEventListener("keydown", onUser, true);
  document.addEventListener("pointerdown", onUser, true);
  queueMicrotask(attempt);
  return stop;
}

/**
 * Where the keyboard goes for a person: their box in the tree (the
 * selected one first), else their profile, else their row or link, else
 * the facts of the classic person view on show.
 */
export function personTargets(id: number): string[] {
  return [
    `.tree-node.selected[data-person="${id}"] .tree-box`,
    `.tree-node[data-person="${id}"] .tree-box`,
    `.m-profile[data-person="${id}"]`,
    `[data-person="${id}"]`,
    ".classic-person-view .facts-grid tr[tabindex]",
  ];
}

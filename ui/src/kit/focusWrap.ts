// Tab stays inside a modal dialog. The browser's modal <dialog> lets Tab
// from its last control go on to the page and the browser around it, so
// the keyboard would leave a dialog that the mouse cannot leave: Tab from
// the last control comes round to the first, Shift+Tab from the first to
// the last. Between them the browser moves the focus as usual.

const CANDIDATES = "a[href], button, input, select, textarea, summary, iframe, [tabindex], [contenteditable]:not([contenteditable=false])";

/** The controls of this dialog (not of a dialog opened over it) that Tab stops at, in order. */
function tabStops(dialog: HTMLDialogElement): HTMLElement[] {
  const stops = Array.from(dialog.querySelectorAll<HTMLElement>(CANDIDATES)).filter(
    (element) => element.closest("dialog") === dialog && element.tabIndex >= 0 && !isDisabled(element) && isShown(element),
  );
  return stops.filter((element) => !(element instanceof HTMLInputElement && element.type === "radio" && !radioStop(element, stops)));
}

/**
 * Wraps a Tab press at either end of the dialog's controls; true when it
 * did, so that the caller's key press is spent.
 */
export function wrapTab(press: KeyboardEvent, dialog: HTMLDialogElement): boolean {
  if (press.key !== "Tab" || press.defaultPrevented || press.altKey || press.ctrlKey || press.metaKey) return false;
  if (!(press.target instanceof Node) || !dialog.contains(press.target)) return false;
  // A dialog opened over this one wraps its own presses.
  if (press.target instanceof Element && press.target.closest("dialog") !== dialog) return false;
  const stops = tabStops(dialog);
  if (stops.length === 0) return false;
  const at = stops.indexOf(document.activeElement as HTMLElement);
  const first = stops[0]!;
  const last = stops[stops.length - 1]!;
  const onDialogItself = document.activeElement === dialog;
  const next = press.shiftKey ? (at === 0 || onDialogItself ? last : null) : at === stops.length - 1 ? first : null;
  if (!next) return false;
  next.focus();
  return true;
}

function isDisabled(element: HTMLElement): boolean {
  return (element as HTMLButtonElement).disabled === true || element.closest("fieldset:disabled, [inert]") !== null;
}

/** Drawn: a control in a closed <details> or a hidden part has no box to stop at. */
function isShown(element: HTMLElement): boolean {
  if (element.closest("[hidden]")) return false;
  return typeof element.checkVisibility === "function" ? element.checkVisibility({ visibilityProperty: true }) : true;
}

/** Tab stops at one radio button of a group: the checked one, else the first. */
function radioStop(radio: HTMLInputElement, stops: HTMLElement[]): boolean {
  if (!radio.name) return true;
  const group = stops.filter((element): element is HTMLInputElement => element instanceof HTMLInputElement && element.type === "radio" && element.name === radio.name && element.form === radio.form);
  const checked = group.find((element) => element.checked);
  return radio === (checked ?? group[0]);
}

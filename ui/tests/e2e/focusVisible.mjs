import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts } from "./harness.mjs";

// Whether the focused element draws a focus indicator a person can see: the
// pixels around it with and without focus, compared in the page. A pixel
// counts when its colour with focus has at least 3:1 contrast with its
// colour without; the indicator is visible when such pixels cover at least
// a 1-pixel line around the element.

const MARGIN = 6;

/** The focused element's box in the viewport (clipped to it), a name to report it by, and whether it is new to this walk. */
function describeFocus(seen) {
  const element = document.activeElement;
  if (!element || element === document.body || element === document.documentElement) return null;
  window.__focusSeen ??= new WeakSet();
  const known = seen && window.__focusSeen.has(element);
  window.__focusSeen.add(element);
  // The part of the element on show: inside the window and every box around it that clips.
  const box = element.getBoundingClientRect();
  let [left, top, right, bottom] = [Math.max(0, box.left), Math.max(0, box.top), Math.min(innerWidth, box.right), Math.min(innerHeight, box.bottom)];
  for (let outer = element.parentElement; outer && outer !== document.body; outer = outer.parentElement) {
    const style = getComputedStyle(outer);
    if (style.overflowX === "visible" && style.overflowY === "visible") continue;
    const clip = outer.getBoundingClientRect();
    [left, top, right, bottom] = [Math.max(left, clip.left), Math.max(top, clip.top), Math.min(right, clip.right), Math.min(bottom, clip.bottom)];
  }
  const label = element.getAttribute("aria-label") ?? element.getAttribute("title") ?? element.textContent?.trim().slice(0, 30) ?? "";
  const classes = typeof element.className === "string" ? element.className : (element.getAttribute("class") ?? "");
  return {
    name: `${element.tagName.toLowerCase()}${classes ? "." + classes.trim().split(/\s+/).join(".") : ""} "${label}"`,
    known,
    box: right > left && bottom > top ? { x: left, y: top, width: right - left, height: bottom - top } : null,
  };
}

/** Of the two screenshots (base64 PNG), the pixels whose colours differ by at least 3:1. */
function strongChanges([focused, unfocused]) {
  const decode = async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
  };
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = (data, i) => 0.2126 * channel(data[i]) + 0.7152 * channel(data[i + 1]) + 0.0722 * channel(data[i + 2]);
  return Promise.all([decode(focused), decode(unfocused)]).then(([a, b]) => {
    let strong = 0;
    for (let i = 0; i < a.length; i += 4) {
      const [la, lb] = [luminance(a, i), luminance(b, i)];
      if ((Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05) >= 3) strong += 1;
    }
    return strong;
  });
}

/**
 * Tabs from the start of the page to its end (or through `limit` stops) and
 * checks every stop that is new to this page (a stop met on an earlier
 * screen is passed over, unless `revisit` asks for every stop). Gives
 * the stops seen and those without a visible focus indicator; the focused
 * and unfocused pictures of each of those are kept in the artifacts folder
 * under `folder`.
 */
export async function tabThrough(page, folder, { limit = 400, revisit = false } = {}) {
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  const viewport = page.viewportSize();
  rmSync(join(artifacts, folder), { recursive: true, force: true });
  const missing = [];
  let stops = 0;
  let first = null;
  for (let step = 0; step < limit; step += 1) {
    await page.keyboard.press("Tab");
    const focus = await page.evaluate(describeFocus, !revisit);
    if (!focus) break;
    const handle = await page.evaluateHandle(() => document.activeElement);
    if (first && (await page.evaluate(([a, b]) => a === b, [first, handle]))) break;
    first ??= handle;
    if (focus.known || !focus.box) continue;
    stops += 1;
    const clip = {
      x: Math.max(0, focus.box.x - MARGIN),
      y: Math.max(0, focus.box.y - MARGIN),
    };
    clip.width = Math.min(viewport.width, focus.box.x + focus.box.width + MARGIN) - clip.x;
    clip.height = Math.min(viewport.height, focus.box.y + focus.box.height + MARGIN) - clip.y;
    const focused = await page.screenshot({ clip, animations: "disabled", caret: "hide" });
    // The next Tab goes on from the element blurred: Chromium keeps it as
    // the starting point of sequential focus navigation.
    await page.evaluate(() => document.activeElement instanceof HTMLElement || document.activeElement instanceof SVGElement ? document.activeElement.blur() : null);
    const unfocused = await page.screenshot({ clip, animations: "disabled", caret: "hide" });
    const strong = await page.evaluate(strongChanges, [focused.toString("base64"), unfocused.toString("base64")]);
    // A side that lies at the window's edge has its ring outside the window,
    // where no picture shows it: the line is asked of the other sides only.
    const { x, y, width, height } = focus.box;
    const sides = [
      [x - MARGIN >= 0, height],
      [x + width + MARGIN <= viewport.width, height],
      [y - MARGIN >= 0, width],
      [y + height + MARGIN <= viewport.height, width],
    ];
    const needed = Math.round(sides.reduce((sum, [inside, length]) => (inside ? sum + length : sum), 0));
    if (strong >= needed) continue;
    missing.push(`#${stops} ${focus.name}: ${strong} of ${needed} pixels`);
    mkdirSync(join(artifacts, folder), { recursive: true });
    writeFileSync(join(artifacts, folder, `${stops}-focused.png`), focused);
    writeFileSync(join(artifacts, folder, `${stops}-unfocused.png`), unfocused);
  }
  return { stops, missing };
}

import { afterEach, describe, expect, it } from "vitest";
import { guardLinks } from "../../../src/kit/linkGuard";

let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  document.body.innerHTML = "";
});

function click(html: string): boolean {
  document.body.innerHTML = html;
  const event = new MouseEvent("click", { bubbles: true, cancelable: true });
  document.querySelector("a span, a")!.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("guardLinks", () => {
  it("cancels links that leave the page and keeps jumps within it and downloads", () => {
    stop = guardLinks(document);
    expect(click('<a href="https://www.familysearch.org/"><span>Search</span></a>')).toBe(true);
    expect(click('<a href="/other">Other</a>')).toBe(true);
    expect(click('<a href="#notes">Notes</a>')).toBe(false);
    expect(click('<a href="blob:x" download="report.json">Save</a>')).toBe(false);
    expect(click("<a>No address</a>")).toBe(false);
  });
});

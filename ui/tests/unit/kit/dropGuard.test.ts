import { afterEach, describe, expect, it } from "vitest";
import { guardDrops } from "../../../src/kit/dropGuard";

let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  document.body.innerHTML = "";
});

// jsdom has no DataTransfer: a stand-in with the one member the guard sets.
function drag(type: string, onto: Element, zoneTakesIt: boolean): { prevented: boolean; effect: string } {
  const transfer = { dropEffect: "copy" };
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, "dataTransfer", { value: transfer });
  const zone = document.getElementById("zone")!;
  const take = (taken: Event) => taken.preventDefault();
  if (zoneTakesIt) zone.addEventListener(type, take);
  onto.dispatchEvent(event);
  zone.removeEventListener(type, take);
  return { prevented: event.defaultPrevented, effect: transfer.dropEffect };
}

describe("guardDrops", () => {
  it("refuses drags nothing takes and leaves those a drop zone takes as the zone set them", () => {
    document.body.innerHTML = '<div id="zone"><span id="inside"></span></div><p id="outside"></p>';
    stop = guardDrops(document);
    const inside = document.getElementById("inside")!;
    const outside = document.getElementById("outside")!;
    for (const type of ["dragenter", "dragover"]) {
      expect(drag(type, outside, false)).toEqual({ prevented: true, effect: "none" });
      expect(drag(type, inside, false)).toEqual({ prevented: true, effect: "none" });
      expect(drag(type, inside, true)).toEqual({ prevented: true, effect: "copy" });
    }
    // A drop nothing took is cancelled, so the engine does not open the file.
    expect(drag("drop", outside, false).prevented).toBe(true);
    expect(drag("drop", inside, true)).toEqual({ prevented: true, effect: "copy" });
  });
});

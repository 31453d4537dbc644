import { describe, expect, it } from "vitest";
import { printableCopy } from "../../../../src/people/treeview/printAlong";

describe("the family beside the tree, copied for print", () => {
  it("prints names that are links as text and leaves out the screen's controls", () => {
    const pane = document.createElement("section");
    pane.className = "family-pane classic";
    pane.id = "pane";
    pane.innerHTML = [
      '<div class="couple-card"><button type="button" class="link person-link">William King</button> <span class="years">1805</span></div>',
      '<div class="family-marriage"><span class="family-caption">Marriage:</span> <span>8 Jul 1835</span><button class="family-edit">Edit</button></div>',
      '<table class="grid family-children-grid"><tr><th>Children</th></tr><tr><td><button class="link" title="Go to Byron King">Byron King</button></td><td><button class="link">Add parents</button></td></tr></table>',
      '<button class="family-add">Add spouse</button><select><option>x</option></select><span class="no-print">hint</span>',
    ].join("");
    const copy = document.createElement("div");
    copy.innerHTML = printableCopy([pane, null]);
    expect(copy.querySelectorAll("button, select, .no-print, #pane")).toHaveLength(0);
    expect(copy.textContent).toBe("William King 1805Marriage: 8 Jul 1835ChildrenByron King");
    expect(copy.querySelector("span.person-link")?.textContent).toBe("William King");
    // The screen keeps its own pane untouched.
    expect(pane.querySelectorAll("button")).toHaveLength(5);
    expect(printableCopy([null])).toBe("");
  });
});

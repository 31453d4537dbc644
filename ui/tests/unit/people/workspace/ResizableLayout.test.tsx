import { beforeEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { DeckLayout, SplitLayout } from "../../../../src/kit/ResizableLayout";

beforeEach(() => localStorage.clear());

const columns = [
  { label: "index", min: 200, size: 295, max: 480 },
  { label: "family tree", min: 300 },
  { label: "person editor", min: 280, size: 382, max: 560 },
];

function deck() {
  return render(
    <DeckLayout layoutId="people-tree" className="deck" columns={columns}>
      <div>one</div>
      <div>two</div>
      <div>three</div>
    </DeckLayout>,
  );
}

describe("the resizable layouts", () => {
  it("clamps a stored width, grows by 64 with Shift, stores the change and resets on Enter", () => {
    localStorage.setItem("quorvel.layout.v1.people-tree", JSON.stringify({ "0": 900, "2": -4 }));
    const { container } = deck();
    const index = screen.getByRole("separator", { name: "Resize index" });
    expect(index.getAttribute("aria-valuenow")).toBe("480");
    const editor = screen.getByRole("separator", { name: "Resize person editor" });
    expect(editor.getAttribute("aria-valuenow")).toBe("382");
    expect((container.firstChild as HTMLElement).className).toBe("deck resizable");
    fireEvent.keyDown(editor, { key: "ArrowRight", shiftKey: true });
    // The editor's splitter sits on its left, so the key that moves it right narrows it.
    expect(editor.getAttribute("aria-valuenow")).toBe("318");
    fireEvent.keyDown(index, { key: "ArrowLeft", shiftKey: true });
    expect(JSON.parse(localStorage.getItem("quorvel.layout.v1.people-tree")!)).toEqual({ "0": 416, "2": 318 });
    expect((container.firstChild as HTMLElement).style.getPropertyValue("--deck-columns")).toBe(
      "minmax(200px, 416px) 9px minmax(300px, 1fr) 9px minmax(280px, 318px)",
    );
    fireEvent.keyDown(index, { key: "Enter" });
    expect(index.getAttribute("aria-valuenow")).toBe("295");
  });

  it("falls back to the default fraction for a stored fraction of 1", () => {
    localStorage.setItem("quorvel.layout.v1.people-tree-family", JSON.stringify({ fraction: 1 }));
    const { container } = render(
      <SplitLayout layoutId="people-tree-family" className="split" firstLabel="family tree" firstMin={220} secondMin={190} defaultFraction={0.55}>
        <div>tree</div>
        <div>family</div>
      </SplitLayout>,
    );
    expect((container.firstChild as HTMLElement).style.getPropertyValue("--split-first")).toBe("calc((100% - 9px) * 0.5500)");
    expect(screen.getByRole("separator", { name: "Resize family tree" }).getAttribute("title")).toBe("Drag to resize · double-click to reset");
  });
});

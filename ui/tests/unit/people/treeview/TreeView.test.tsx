import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { TreeView, type TreeDetail } from "../../../../src/people/treeview/TreeView";


beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

const john = { id: 1, display_name: "John Smith", sex: "Male", birth: "1900", death: "1970" };
const tom = { id: 2, display_name: "Tom Smith", sex: "Male", birth: "1870", death: null };
const mary = { id: 3, display_name: "Mary Jones", sex: "Female", birth: null, death: null };
const ann = { id: 4, display_name: "Ann Smith", sex: "Female", birth: "1930", death: null };
const jane = { id: 5, display_name: "Jane Doe", sex: "Female", birth: null, death: null };

const ancestors = {
  person: john,
  parents: [
    { person: tom, parents: [], slot: "father" },
    { person: mary, parents: [], slot: "mother" },
  ],
};
const descendants = { person: john, children: [{ person: ann, children: [] }] };
const detail: TreeDetail = {
  id: 1,
  spouses: [{ person: jane, relationship_id: 10 }],
  children: [{ person: ann, relationship_id: 10 }],
  parents: [
    { person: tom, relationship_id: 20, side: "father" },
    { person: mary, relationship_id: 20, side: "mother" },
  ],
};

function showTree(extra: Partial<Parameters<typeof TreeView>[0]> = {}) {
  const backend = installFakeBackend({
    ancestor_tree: () => ancestors,
    descendant_tree: () => descendants,
    person_portraits: () => [],
  });
  const handlers = { onSelect: vi.fn(), onAddParent: vi.fn(), onAddChild: vi.fn(), onAddSpouse: vi.fn() };
  render(
    <TreeView
      personId={1}
      detail={detail}
      spouseRel={null}
      reloadKey={1}
      homeId={null}
      treeKey="/trees/a.qvl"
      colorMarks={new Map([[2, [{ color: "red", reasons: [{ before: "Ancestor of ", name: "John Smith", after: "", own: false, personId: 1, persons: 3 }] }]]])}
      {...handlers}
      {...extra}
    />,
  );
  return { backend, ...handlers };
}

const zoomText = () => screen.getByText(/^\d+%$/).textContent!;

describe("the tree view", () => {
  it("draws each of the four views of a small family", async () => {
    const { backend, onAddParent } = showTree();
    expect(await screen.findByRole("button", { name: "Tom Smith" })).toBeTruthy();
    expect(screen.getByRole("region", { name: "Pedigree View" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Mary Jones" })).toBeTruthy();
    expect(backend.callsOf("ancestor_tree")).toEqual([{ personId: 1, depth: 3 }]);
    expect(screen.getByRole("img", { name: "Red: Ancestor of John Smith (3 Persons)" })).toBeTruthy();
    for (const slot of screen.getAllByRole("button", { name: /^Add (father|mother)$/ })) fireEvent.click(slot);
    expect(onAddParent.mock.calls.sort()).toEqual([["father", 2], ["father", 3], ["mother", 2], ["mother", 3]]);

    fireEvent.click(screen.getByRole("button", { name: "Family" }));
    expect(await screen.findByRole("region", { name: "Family View" })).toBeTruthy();
    await waitFor(() => expect(backend.callsOf("ancestor_tree").at(-1)).toEqual({ personId: 1, depth: 2 }));
    expect(await screen.findByRole("button", { name: "Jane Doe" })).toBeTruthy();
    expect(localStorage.getItem("quorvel-tree-view")).toBe("family");

    fireEvent.click(screen.getByRole("button", { name: "Descendants" }));
    expect(await screen.findByRole("region", { name: "Descendants View" })).toBeTruthy();
    expect(await screen.findByRole("button", { name: "Ann Smith" })).toBeTruthy();
    expect(backend.callsOf("descendant_tree")).toEqual([{ personId: 1, depth: 3 }]);

    fireEvent.click(screen.getByRole("button", { name: "Fan" }));
    expect(await screen.findByRole("group", { name: "Fan chart" })).toBeTruthy();
    expect(await screen.findByRole("button", { name: "Mary Jones" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Zoom in" })).toBeNull();
    // Neither descendants nor fan is kept for the next session.
    expect(localStorage.getItem("quorvel-tree-view")).toBe("family");
  });

  it("joins the person to the shown spouse by the marriage line in the family view, with that couple's children", async () => {
    localStorage.setItem("quorvel-tree-view", "family");
    const kate = { id: 6, display_name: "Kate Brown", sex: "Female", birth: null, death: null };
    const bob = { id: 7, display_name: "Bob Smith", sex: "Male", birth: null, death: null };
    const twice: TreeDetail = {
      ...detail,
      spouses: [...detail.spouses, { person: kate, relationship_id: 11 }],
      children: [...detail.children, { person: bob, relationship_id: 11 }],
    };
    showTree({ detail: twice, spouseRel: 11 });
    const spouse = await screen.findByRole("button", { name: "Kate Brown" });
    expect(screen.getByRole("button", { name: "Bob Smith" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Ann Smith" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Jane Doe" })).toBeNull();
    const placed = (element: Element) => {
      const [x, y] = element.getAttribute("transform")!.match(/-?[\d.]+/g)!.map(Number);
      const frame = element.querySelector("rect.tree-box")!;
      return { x: x!, y: y!, w: Number(frame.getAttribute("width")), h: Number(frame.getAttribute("height")) };
    };
    const root = placed(document.querySelector('[data-key="root"]')!);
    const wife = placed(spouse.closest(".tree-node")!);
    expect(wife.y).toBe(root.y);
    const edges = [...document.querySelectorAll(".tree-edge")].map((edge) => edge.getAttribute("d"));
    expect(edges).toContain(`M${root.x + root.w},${root.y + root.h / 2} H${wife.x}`);
  });

  it("zooms with the buttons and the wheel within its limits and fits again on re-center", async () => {
    showTree();
    await screen.findByRole("button", { name: "Tom Smith" });
    const fitted = zoomText();
    const fittedZoom = Number(fitted.replace("%", "")) / 100;
    fireEvent.click(screen.getByRole("button", { name: "Zoom in" }));
    expect(zoomText()).toBe(`${Math.round(fittedZoom * 1.2 * 100)}%`);
    fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    expect(zoomText()).toBe(`${Math.round((fittedZoom / 1.2) * 100)}%`);
    const canvas = screen.getByRole("region", { name: "Pedigree View" });
    for (let step = 0; step < 40; step += 1) fireEvent.wheel(canvas, { deltaY: -100 });
    expect(zoomText()).toBe("300%");
    fireEvent.click(screen.getByRole("button", { name: "Re-center on selected person" }));
    expect(zoomText()).toBe(fitted);
  });

  it("counts a press moved by 4 pixels as a click and one moved by 5 as a drag", async () => {
    const { onSelect } = showTree();
    const tomBox = await screen.findByRole("button", { name: "Tom Smith" });
    const canvas = screen.getByRole("region", { name: "Pedigree View" });
    fireEvent.pointerDown(canvas, { button: 0, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(canvas, { clientX: 104, clientY: 100 });
    fireEvent.pointerUp(canvas);
    fireEvent.click(tomBox);
    expect(onSelect).toHaveBeenCalledWith(2);
    onSelect.mockClear();
    const before = zoomText();
    fireEvent.pointerDown(canvas, { button: 0, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(canvas, { clientX: 130, clientY: 110 });
    expect(canvas.className).toContain("dragging");
    fireEvent.pointerUp(canvas);
    fireEvent.click(tomBox);
    expect(onSelect).not.toHaveBeenCalled();
    expect(zoomText()).toBe(before);
  });

  it("explains a colour mark in a tag after the pointer rests on it, with a link to the person whose code causes it", async () => {
    const { onSelect } = showTree();
    const marks = await screen.findByRole("img", { name: "Red: Ancestor of John Smith (3 Persons)" });
    fireEvent.mouseEnter(marks);
    expect(screen.queryByRole("tooltip")).toBeNull();
    const tag = await screen.findByRole("tooltip");
    expect(tag.textContent).toContain("Ancestor of John Smith");
    expect(tag.textContent).toContain("3 Persons");
    fireEvent.click(within(tag).getByRole("button", { name: "John Smith" }));
    expect(onSelect).toHaveBeenCalledWith(1);
    fireEvent.mouseLeave(marks);
    await waitFor(() => expect(screen.queryByRole("tooltip")).toBeNull());
  });

  it("keeps the last drawing while the next person's tree loads, then patches it; a failed load empties it", async () => {
    const answers = new Map<number, ReturnType<typeof deferred<unknown>>>([[2, deferred()], [3, deferred()]]);
    installFakeBackend({
      ancestor_tree: ({ personId }) => (personId === 1 ? ancestors : answers.get(personId as number)!.promise),
      person_portraits: () => [],
    });
    const props = { detail: null, spouseRel: null, reloadKey: 1, homeId: null, treeKey: "/trees/a.qvl", colorMarks: new Map(), onSelect: () => {} };
    const { rerender } = render(<TreeView personId={1} {...props} />);
    const tomBox = await screen.findByRole("button", { name: "Tom Smith" });
    const rootBox = document.querySelector('[data-key="p0:0"]');
    rerender(<TreeView personId={2} {...props} />);
    // John's chart stays, with nobody marked as the selected person.
    expect(screen.getByRole("button", { name: "Tom Smith" })).toBe(tomBox);
    expect(document.querySelector(".tree-node.selected")).toBeNull();
    answers.get(2)!.resolve({ person: tom, parents: [{ person: mary, parents: [], slot: "mother" }] });
    await waitFor(() => expect(document.querySelector(".tree-node.selected [role=button]")?.getAttribute("aria-label")).toBe("Tom Smith"));
    // The root's box is John's element, drawn over with Tom.
    expect(screen.getByRole("button", { name: "Tom Smith" }).closest(".tree-node")).toBe(rootBox);
    rerender(<TreeView personId={3} {...props} />);
    answers.get(3)!.reject("Person not found");
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", "Person not found");
    expect(document.querySelector(".tree-node")).toBeNull();
  });

  it("asks to choose someone without a person", () => {
    installFakeBackend({});
    render(<TreeView personId={null} detail={null} spouseRel={null} reloadKey={1} homeId={null} treeKey="t" colorMarks={new Map()} onSelect={() => {}} />);
    expect(screen.getByText("Choose someone in the People list to see their family.")).toBeTruthy();
  });

  describe("the fan chart", () => {
    const openFan = async (extra: Partial<Parameters<typeof TreeView>[0]> = {}) => {
      const shown = showTree(extra);
      fireEvent.click(await screen.findByRole("button", { name: "Fan" }));
      await screen.findByRole("group", { name: "Fan chart" });
      return shown;
    };

    it("loads as many generations as chosen, 2 to 8, and draws one ring fewer", async () => {
      const { backend } = await openFan();
      const choice = screen.getByRole("combobox", { name: "Fan chart generations" }) as HTMLSelectElement;
      expect([...choice.options].map((option) => option.value)).toEqual(["2", "3", "4", "5", "6", "7", "8"]);
      expect(choice.value).toBe("4");
      await waitFor(() => expect(backend.callsOf("ancestor_tree").at(-1)).toEqual({ personId: 1, depth: 4 }));
      fireEvent.change(choice, { target: { value: "7" } });
      await waitFor(() => expect(backend.callsOf("ancestor_tree").at(-1)).toEqual({ personId: 1, depth: 7 }));
      const half = 55 + 7 * 48 + 12;
      await waitFor(() => expect(screen.getByRole("group", { name: "Fan chart" }).getAttribute("viewBox")).toBe(`${300 - half} ${300 - half} ${2 * half} ${2 * half}`));
      fireEvent.change(choice, { target: { value: "2" } });
      await waitFor(() => expect(backend.callsOf("ancestor_tree").at(-1)).toEqual({ personId: 1, depth: 2 }));
      expect(screen.getByRole("group", { name: "Fan chart" }).getAttribute("viewBox")).toBe("137 137 326 326");
      expect(document.querySelectorAll(".fan-slice")).toHaveLength(2);
    });

    it("opens a person by a second click within 800 ms or by Enter, and selects by a single click or the space bar", async () => {
      const onOpenPerson = vi.fn();
      const { onSelect } = await openFan({ onOpenPerson });
      const tom = await screen.findByRole("button", { name: "Tom Smith" });
      fireEvent.click(tom);
      expect(onSelect).toHaveBeenLastCalledWith(2);
      fireEvent.click(tom);
      expect(onOpenPerson).toHaveBeenCalledWith(2);
      fireEvent.keyDown(screen.getByRole("button", { name: "Mary Jones" }), { key: "Enter" });
      expect(onOpenPerson).toHaveBeenLastCalledWith(3);
      onSelect.mockClear();
      fireEvent.keyDown(screen.getByRole("button", { name: "Mary Jones" }), { key: " " });
      expect(onSelect).toHaveBeenCalledWith(3);
      expect(onOpenPerson).toHaveBeenCalledTimes(2);
    });

    it("selects on Enter when people cannot be opened, and names the centre in 11-point type", async () => {
      const { onSelect } = await openFan();
      fireEvent.keyDown(await screen.findByRole("button", { name: "Tom Smith" }), { key: "Enter" });
      expect(onSelect).toHaveBeenCalledWith(2);
      expect(document.querySelector(".fan-centre text")?.getAttribute("font-size")).toBe("11");
    });

    it("exports the fan as SVG through the export protocol and prints the page", async () => {
      const { backend } = await openFan();
      backend.answer("choose_path", "/tmp/fan.svg").answer("export_path_exists", false).answer("chart_export", null);
      const print = vi.spyOn(window, "print").mockImplementation(() => {});
      fireEvent.click(screen.getByRole("button", { name: "Print" }));
      expect(print).toHaveBeenCalled();
      const exportButton = screen.getByRole("button", { name: "Export SVG" });
      expect(exportButton.getAttribute("title")).toBe("Exports this view as shown; use Publish for privacy-filtered output");
      fireEvent.click(exportButton);
      await waitFor(() => expect(backend.callsOf("chart_export")).toHaveLength(1));
      const [written] = backend.callsOf("chart_export");
      expect(written!.path).toBe("/tmp/fan.svg");
      expect(String(written!.svg)).toContain("Tom Smith");
      expect(backend.callsOf("choose_path")[0]).toMatchObject({ kind: "chart", save: true });
    });

    it("says what to do without a person and without parents", async () => {
      installFakeBackend({ ancestor_tree: () => ({ person: john, parents: [] }), person_portraits: () => [] });
      const view = (personId: number | null) => (
        <TreeView personId={personId} detail={null} spouseRel={null} reloadKey={1} homeId={null} treeKey="t" colorMarks={new Map()} onSelect={() => {}} />
      );
      const { rerender } = render(view(1));
      fireEvent.click(screen.getByRole("button", { name: "Fan" }));
      expect(await screen.findByText("No parents recorded yet — add parents in the profile to grow this chart.")).toBeTruthy();
      rerender(view(null));
      expect(screen.getByText("Select a person in People & profile to see their fan chart.")).toBeTruthy();
    });
  });

  describe("leaving the screen", () => {
    it("prints the chart alone while the window prints: white boxes, grey outlines, no slots to add a relative", async () => {
      showTree();
      await screen.findByRole("button", { name: "Tom Smith" });
      expect(document.querySelector(".tree-print-sheet")).toBeNull();
      act(() => void window.dispatchEvent(new Event("beforeprint")));
      const sheet = document.body.querySelector(":scope > .tree-print-sheet");
      expect(sheet?.querySelector("svg")).toBeTruthy();
      expect(sheet!.textContent).toContain("Tom Smith");
      expect(sheet!.textContent).not.toMatch(/Add (f|F)ather|Add (m|M)other/);
      expect(sheet!.querySelector("rect[stroke='#808080'][fill='#ffffff']")).toBeTruthy();
      act(() => void window.dispatchEvent(new Event("afterprint")));
      expect(document.querySelector(".tree-print-sheet")).toBeNull();
    });

    // The SVG "Export SVG" writes in the given layout: John died in 1970 and Tom was born
    // in 1870; Mary has no dates, so she counts as living.
    const exportedSvg = async (layout: "Pedigree" | "Fan") => {
      const { backend } = showTree();
      await screen.findByRole("button", { name: "Tom Smith" });
      if (layout === "Fan") fireEvent.click(screen.getByRole("button", { name: "Fan" }));
      await screen.findByRole("button", { name: "Mary Jones" });
      backend.answer("choose_path", "/tmp/tree.svg").answer("export_path_exists", false).answer("chart_export", null);
      fireEvent.click(screen.getByRole("button", { name: "Export SVG" }));
      await waitFor(() => expect(backend.callsOf("chart_export")).toHaveLength(1));
      return String(backend.callsOf("chart_export")[0]!.svg);
    };

    it.each(["Pedigree", "Fan"] as const)("exports the %s chart with the living shown as Living", async (layout) => {
      const svg = await exportedSvg(layout);
      expect(svg).toContain("Tom Smith");
      expect(svg).not.toContain("Mary Jones");
      expect(svg).toContain(">Living<");
    });

    it("exports the pedigree with every name whole and without the slots", async () => {
      const svg = await exportedSvg("Pedigree");
      expect(svg).toContain("John Smith");
      expect(svg).not.toMatch(/Add (f|F)ather|Add (m|M)other|…/);
    });
  });
});

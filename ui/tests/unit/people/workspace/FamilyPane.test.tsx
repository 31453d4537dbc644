import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { FamilyPane, type FamilyPaneProps } from "../../../../src/people/workspace/FamilyPane";
import { marriageLine, parentsLink } from "../../../../src/people/workspace/familyRows";
import { shownFamily, type WorkspaceDetail } from "../../../../src/people/workspace/personDetail";
import { cornerRect, summaryCorner, type Rect } from "../../../../src/people/workspace/summaryCorner";
import { UsageTable } from "../../../../src/panels/UsageTable";
import { initPreferences, setPreferences } from "../../../../src/prefs/store";


beforeEach(() => {
  localStorage.clear();
  initPreferences();
});
afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

const person = (id: number, display_name: string, sex: string, birth: string | null = null, death: string | null = null) => ({
  id,
  display_name,
  sex,
  birth,
  death,
});
const george = person(10, "George Tudor", "Male");
const mary = person(11, "Mary Stuart", "Female");
const anne = person(12, "Anne Boleyn", "Female");
const edward = person(20, "Edward Grey", "Male", "1530", "1590");
const isabel = person(21, "Isabel Howard", "Female", "1535");
const john = person(30, "John Grey", "Male", "1555");
const kate = person(31, "Kate Grey", "Female", "1558");
const will = person(32, "Will Grey", "Male", "1570");

const noParents: WorkspaceDetail = {
  id: 1,
  sex: "Male",
  names: [{ given: "Henry", surname: "Grey", preferred: true }],
  facts: [{ tag: "BIRT", date_raw: "1520", place: "London", preferred: true }],
  parents: [],
  spouses: [],
  children: [],
};
const twoOfEach: WorkspaceDetail = {
  ...noParents,
  parents: [
    { person: george, relationship_id: 100, preferred: false },
    { person: mary, relationship_id: 100, preferred: false },
    { person: george, relationship_id: 101, preferred: true },
    { person: anne, relationship_id: 101, preferred: true },
  ],
  spouses: [
    { person: isabel, relationship_id: 200 },
    { person: person(22, "Jane Seymour", "Female"), relationship_id: 201 },
  ],
  children: [
    { person: john, relationship_id: 200 },
    { person: kate, relationship_id: 200 },
    { person: will, relationship_id: 201 },
  ],
};

function pane(detail: WorkspaceDetail | null, props: Partial<FamilyPaneProps> = {}) {
  const calls = { onSelect: vi.fn(), onGoToCouple: vi.fn(), onAdd: vi.fn(), onSpouseOrder: vi.fn(), onEditRelationship: vi.fn(), run: vi.fn() };
  const spouseRel = props.spouseRel ?? null;
  render(
    <FamilyPane
      detail={detail}
      personName="Henry Grey"
      family={detail && shownFamily(detail, spouseRel)}
      spouseRel={spouseRel}
      revision={1}
      readOnly={false}
      busy={false}
      {...calls}
      {...props}
    />,
  );
  return { ...calls, region: screen.getByRole("region", { name: "Family" }) };
}

function backend() {
  return installFakeBackend({
    get_person: ({ id }) =>
      id === 21
        ? { id: 21, facts: [{ tag: "BIRT", date_raw: "1536", preferred: true }], parents: [{ person: edward, relationship_id: 300, preferred: true }], spouses: [{ person: person(1, "Henry Grey", "Male"), relationship_id: 200 }, { person: edward, relationship_id: 202 }] }
        : { id, facts: [], parents: [], spouses: [] },
    get_relationship: ({ id }) =>
      id === 200 ? { facts: [{ tag: "MARR", date_raw: "1552", place: "Sheen" }], couple_status: "divorced" } : { facts: [], couple_status: "" },
    set_user_preferences: () => null,
    update_child_link: () => null,
  });
}

describe("the family pane's rows", () => {
  it("offers to add parents, a spouse and a child to a person with no family, in both interfaces", async () => {
    backend();
    for (const kind of ["modern", "classic"] as const) {
      await act(() => setPreferences({ "general.interface": kind }));
      const { region, onAdd } = pane(noParents);
      fireEvent.click(within(region).getByRole("button", { name: "Add Parents…" }));
      expect(onAdd).toHaveBeenLastCalledWith("parents", 1);
      fireEvent.click(within(region).getByRole("button", { name: kind === "modern" ? "Add Spouse" : "Add Spouse…" }));
      expect(onAdd).toHaveBeenLastCalledWith("spouse", 1);
      fireEvent.click(within(region).getByRole("button", { name: "Add Child…" }));
      expect(onAdd).toHaveBeenLastCalledWith("child", 1);
      expect(within(region).getByText("No children recorded for this couple.")).toBeTruthy();
      expect(within(region).queryByRole("combobox", { name: "Preferred parent set" })).toBeNull();
      expect(within(region).queryByText("Marriage", { exact: false })).toBeNull();
      cleanup();
    }
  });

  it("chooses between two parent sets by the parents' names and links the preferred one to its father", async () => {
    const fake = backend();
    const { region, run, onSelect } = pane(twoOfEach);
    const chooser = within(region).getByRole("combobox", { name: "Preferred parent set" }) as HTMLSelectElement;
    expect([...chooser.options].map((option) => option.text)).toEqual(["George Tudor and Mary Stuart", "George Tudor and Anne Boleyn"]);
    expect(chooser.value).toBe("101");
    fireEvent.change(chooser, { target: { value: "100" } });
    expect(run).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(fake.callsOf("update_child_link")).toEqual([{ childId: 1, relationshipId: 100, fatherNature: null, motherNature: null, childOrder: null, preferred: true }]));
    fireEvent.click(within(region).getByRole("button", { name: "George Tudor and Anne Boleyn" }));
    expect(onSelect).toHaveBeenCalledWith(10);
    expect(parentsLink(twoOfEach.parents)).toEqual({ names: "George Tudor and Anne Boleyn", goTo: 10, short: "↖ George & Anne" });
  });

  it("shows the shown spouse's children, marriage and parents, and a spouse menu for each partner", async () => {
    backend();
    const { region, onGoToCouple, onSpouseOrder, onEditRelationship } = pane(twoOfEach);
    // The link's dates until the spouse's own preferred birth is read.
    expect(within(region).getByTitle("Go to Isabel Howard").textContent).toBe("Isabel Howard 1535 – ");
    await waitFor(() => expect(within(region).getByTitle("Go to Isabel Howard").textContent).toBe("Isabel Howard 1536 – "));
    expect(within(region).getByText("Children 2")).toBeTruthy();
    expect(within(region).getByTitle("Go to John Grey")).toBeTruthy();
    expect(within(region).queryByTitle("Go to Will Grey")).toBeNull();
    await waitFor(() => expect(within(region).getByText("1552 in Sheen (Divorced)")).toBeTruthy());
    await waitFor(() => expect(within(region).getByTitle("Go to the spouse's parents").textContent).toBe("Edward Grey"));

    fireEvent.click(within(region).getByRole("button", { name: "Spouses of Henry Grey · 2" }));
    const own = screen.getByRole("menu");
    const spouses = within(own).getAllByRole("menuitemcheckbox");
    expect(spouses.map((item) => [item.textContent, item.getAttribute("aria-checked")])).toEqual([
      ["✓Isabel Howard", "true"],
      ["Jane Seymour", "false"],
    ]);
    expect(within(own).getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Add Spouse…", "Set Spouse Order…"]);
    fireEvent.click(within(own).getByRole("menuitemcheckbox", { name: "Jane Seymour" }));
    expect(onGoToCouple).toHaveBeenCalledWith(1, 201);

    fireEvent.click(within(region).getByRole("button", { name: "Spouses of Isabel Howard · 2" }));
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitemcheckbox", { name: "Edward Grey" }));
    expect(onGoToCouple).toHaveBeenCalledWith(21, 202);
    fireEvent.click(within(region).getByRole("button", { name: "Spouses of Isabel Howard · 2" }));
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Set Spouse Order…" }));
    expect(onSpouseOrder).toHaveBeenCalledWith(21);

    fireEvent.click(within(region).getByRole("button", { name: "Marriage facts, notes, and media (Edit Relationship…)" }));
    expect(onEditRelationship).toHaveBeenCalledWith(200);
  });

  it("lists the other couple's child in the classic grid when that couple is shown", async () => {
    backend();
    await act(() => setPreferences({ "general.interface": "classic" }));
    const { region } = pane(twoOfEach, { spouseRel: 201 });
    const grid = within(region).getByRole("table");
    expect(within(grid).getAllByRole("columnheader").map((cell) => cell.textContent)).toEqual(["Go", "Children: 1", "Sex", "Birth", "Death"]);
    expect(within(grid).getAllByRole("row")[1]!.textContent).toBe("➜Will GreyM1570");
    expect(within(region).getAllByTitle("2 spouses")[0]!.textContent).toBe("⚭ ▾ 2");
    expect(within(region).getByTitle("Go to parents: George Tudor and Anne Boleyn").textContent).toBe("↖ George & Anne");
    await waitFor(() => expect(within(region).getByText("No details yet")).toBeTruthy());
  });

  it("writes the marriage line from the first marriage and the status", () => {
    expect(marriageLine([], null, "")).toBe("No details yet");
    expect(marriageLine([], "Separated", "")).toBe("(Separated)");
    expect(marriageLine([{ tag: "MARR", place: "York, England" }, { tag: "MARR", date_raw: "1600" }], null, "England")).toBe("York");
  });

  it("asks to choose someone without a selection", async () => {
    pane(null);
    expect(screen.getByText("Choose someone to see their parents, spouse and children.")).toBeTruthy();
  });
});

describe("the summary card's corner", () => {
  const card = { width: 300, height: 240 };
  const clearOf = (box: Rect, canvas: { width: number; height: number }) => {
    const corner = summaryCorner(canvas, card, box);
    const placed = cornerRect(corner, canvas, card);
    return { corner, clear: placed.x + placed.width <= box.x || box.x + box.width <= placed.x || placed.y + placed.height <= box.y || box.y + box.height <= placed.y };
  };

  // The canvases of a 1600 and a 1024 px window, with the drawer open and closed.
  const canvases = [
    { width: 1300, height: 780 },
    { width: 1600, height: 780 },
    { width: 724, height: 620 },
    { width: 1024, height: 620 },
  ];

  it.each(canvases)("never covers the selected box on a $width px canvas when a corner is free", (canvas) => {
    const boxes: Rect[] = [
      { x: canvas.width / 2 - 90, y: canvas.height / 2 - 35, width: 180, height: 70 },
      { x: canvas.width - 200, y: canvas.height - 90, width: 180, height: 70 },
      { x: 20, y: canvas.height - 90, width: 180, height: 70 },
      { x: canvas.width - 400, y: canvas.height - 300, width: 180, height: 70 },
    ];
    for (const box of boxes) expect(clearOf(box, canvas).clear).toBe(true);
  });

  it("tries right, then left, then top, and falls back to right", () => {
    const canvas = { width: 724, height: 620 };
    expect(summaryCorner(canvas, card, null)).toBe("right");
    expect(summaryCorner(canvas, card, { x: 10, y: 10, width: 50, height: 50 })).toBe("right");
    expect(summaryCorner(canvas, card, { x: 600, y: 500, width: 100, height: 60 })).toBe("left");
    expect(summaryCorner(canvas, card, { x: 100, y: 400, width: 524, height: 60 })).toBe("top");
    expect(summaryCorner(canvas, card, { x: 0, y: 0, width: 724, height: 620 })).toBe("right");
  });
});

describe("the summary card beside a pedigree", () => {
  // A four-generation pedigree on the canvas of a 1440 × 900 window: the
  // selected root at the left middle, the eight great-grandparents in a
  // column down the right edge.
  const canvas = { width: 1140, height: 700 };
  const card = { width: 320, height: 250 };
  const column = (x: number, count: number): Rect[] =>
    Array.from({ length: count }, (_, index) => ({ x, y: ((index + 0.5) * canvas.height) / count - 30, width: 180, height: 60 }));
  const root = column(40, 1)[0]!;
  const boxes = [root, ...column(360, 2), ...column(640, 4), ...column(920, 8)];
  const covers = (corner: ReturnType<typeof summaryCorner>, shown: readonly Rect[]) => {
    const placed = cornerRect(corner, canvas, card);
    return shown.some((box) => placed.x < box.x + box.width && box.x < placed.x + placed.width && placed.y < box.y + box.height && box.y < placed.y + placed.height);
  };

  it("takes a corner that hides no generation when one is free", () => {
    const corner = summaryCorner(canvas, card, root, boxes);
    expect(covers(corner, boxes)).toBe(false);
    expect(corner).toBe("left");
  });

  it("hides the fewest boxes, never the selected one, when every corner covers some", () => {
    // Two columns of children below the root fill the bottom left (six
    // boxes); the top right holds five boxes, the bottom right six.
    const children = [...column(40, 8), ...column(170, 8)].filter((box) => box.y > 400);
    const everywhere = [...boxes, ...children, { x: 920, y: 600, width: 180, height: 60 }];
    expect(summaryCorner(canvas, card, root, everywhere)).toBe("top");
    const selected = boxes[boxes.length - 1]!;
    expect(covers(summaryCorner(canvas, card, selected, everywhere), [selected])).toBe(false);
  });
});

describe("the usage table", () => {
  it("names the person, the supported record and the certainty, and unlinks a row", () => {
    const onUnlink = vi.fn();
    const onPerson = vi.fn();
    render(
      <UsageTable
        usages={[
          { kind: "fact", id: 5, person_id: 4, person_name: "Ada Smith", fact_name: "Birth", fact_date: "1815", fact_place: "Oakford", certainty: 3 },
          { kind: "person", id: 4, person_id: 4, person_name: "", certainty: null },
          { kind: "citation", id: 9, fact_name: null },
          { kind: "fact", id: 6, person_id: null, fact_name: null },
        ]}
        onPerson={onPerson}
        onUnlink={onUnlink}
      />,
    );
    const rows = screen.getAllByRole("row").map((row) => [...row.querySelectorAll("th, td")].map((cell) => cell.textContent));
    expect(rows).toEqual([
      ["Person", "Supported record", "Certainty", "Action"],
      ["Ada Smith", "Birth: 1815 in Oakford", "3", "Unlink"],
      ["Open person", "Name", "—", "Unlink"],
      ["—", "Media", "—", "Unlink"],
      ["Unassigned", "Fact", "—", "Unlink"],
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Open person" }));
    expect(onPerson).toHaveBeenCalledWith(4);
    fireEvent.click(screen.getAllByRole("button", { name: "Unlink" })[2]!);
    expect(onUnlink).toHaveBeenCalledWith({ kind: "citation", id: 9 });
  });

  it("has no Action column without unlinking and says when nothing uses the record", () => {
    render(<UsageTable usages={[{ kind: "relationship", id: 2, person_id: 4, person_name: "Ada Smith" }]} onPerson={vi.fn()} />);
    expect(screen.getAllByRole("columnheader").map((cell) => cell.textContent)).toEqual(["Person", "Supported record", "Certainty"]);
    cleanup();
    render(<UsageTable usages={[]} onPerson={vi.fn()} />);
    expect(screen.getByText("No usage links")).toBeTruthy();
    expect(screen.getByText("This evidence is available for linking to a person or fact.")).toBeTruthy();
  });
});

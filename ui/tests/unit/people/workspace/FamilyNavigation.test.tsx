// The classic Person tab's family row: which relatives it offers, in what
// order, and that going to one selects them while showing another spouse
// only changes the couple on show.
import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { FamilyNavigation, type FamilyNavigationProps } from "../../../../src/people/workspace/FamilyNavigation";
import type { WorkspaceDetail } from "../../../../src/people/workspace/personDetail";

const person = (id: number, display_name: string, sex: string) => ({ id, display_name, sex });

const family: WorkspaceDetail = {
  id: 1,
  sex: "Male",
  names: [{ given: "John", surname: "Smith", preferred: true }],
  facts: [],
  // The mother is listed first; the row reads the father first all the same.
  parents: [
    { person: person(3, "Ann Smith", "Female"), relationship_id: 30, preferred: true },
    { person: person(2, "Tom Smith", "Male"), relationship_id: 30, preferred: true },
    { person: person(9, "Other Parent", "Male"), relationship_id: 31 },
  ],
  spouses: [
    { person: person(4, "Mary Jones", "Female"), relationship_id: 40 },
    { person: person(5, "Jane Brown", "Female"), relationship_id: 50 },
  ],
  children: [
    { person: person(6, "William Smith", "Male"), relationship_id: 40 },
    { person: person(7, "Alice Smith", "Female"), relationship_id: 50 },
    { person: person(8, "Eve Smith", "Female"), relationship_id: 50 },
  ],
};

function navigation(detail: WorkspaceDetail, overrides: Partial<FamilyNavigationProps> = {}) {
  const props = {
    detail,
    name: "John Smith",
    spouseRel: null,
    readOnly: false,
    onSelect: vi.fn(),
    onShowSpouse: vi.fn(),
    onAdd: vi.fn(),
    onSpouseOrder: vi.fn(),
    ...overrides,
  };
  render(<FamilyNavigation {...props} />);
  return props;
}

const parentButtons = () => screen.getAllByRole("button").filter((button) => button.closest(".family-nav-parents"));
const menuItems = () => screen.getAllByRole("menuitem").map((item) => [item.textContent, (item as HTMLButtonElement).disabled]);

describe("the family navigation of the Person tab", () => {
  it("goes to the children of the shown couple, the spouse and the parents, father first", () => {
    const props = navigation(family);
    expect(screen.getByText("John Smith").tagName).toBe("STRONG");
    expect(parentButtons().map((button) => [button.textContent, button.title])).toEqual([
      ["Tom Smith", "Go to Tom Smith (father)"],
      ["Ann Smith", "Go to Ann Smith (mother)"],
    ]);

    fireEvent.click(screen.getByRole("button", { name: "Children (1) ▾" }));
    expect(menuItems()).toEqual([
      ["William Smith", false],
      ["Add Child…", false],
    ]);
    fireEvent.click(screen.getByRole("menuitem", { name: "William Smith" }));
    expect(props.onSelect).toHaveBeenLastCalledWith(6);

    fireEvent.click(screen.getByRole("button", { name: "Mary Jones ▾" }));
    expect(menuItems()).toEqual([
      ["Go to Mary Jones", false],
      ["Show Jane Brown", false],
      ["Add Spouse…", false],
      ["Set Spouse Order…", false],
    ]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Show Jane Brown" }));
    expect(props.onShowSpouse).toHaveBeenCalledWith(50);
    expect(props.onSelect).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByTitle("Go to Tom Smith (father)"));
    expect(props.onSelect).toHaveBeenLastCalledWith(2);
  });

  it("follows the shown couple for the spouse and the children", () => {
    const props = navigation(family, { spouseRel: 50 });
    fireEvent.click(screen.getByRole("button", { name: "Children (2) ▾" }));
    expect(menuItems().map(([text]) => text)).toEqual(["Alice Smith", "Eve Smith", "Add Child…"]);
    fireEvent.click(screen.getByRole("button", { name: "Jane Brown ▾" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Go to Jane Brown" }));
    expect(props.onSelect).toHaveBeenCalledWith(5);
  });

  it("offers to add what is missing", () => {
    const alone = { ...family, parents: [{ person: person(3, "Ann Smith", "Female"), relationship_id: 30 }], spouses: [], children: [] };
    const props = navigation(alone);
    expect(parentButtons().map((button) => button.textContent)).toEqual(["Add Father…", "Ann Smith"]);
    fireEvent.click(screen.getByRole("button", { name: "Add Father…" }));
    expect(props.onAdd).toHaveBeenLastCalledWith("father");
    fireEvent.click(screen.getByRole("button", { name: "Add Spouse… ▾" }));
    expect(menuItems()).toEqual([
      ["Add Spouse…", false],
      ["Set Spouse Order…", true],
    ]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Add Spouse…" }));
    expect(props.onAdd).toHaveBeenLastCalledWith("spouse");
    fireEvent.click(screen.getByRole("button", { name: "Add Child… ▾" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Add Child…" }));
    expect(props.onAdd).toHaveBeenLastCalledWith("child");
  });

  it("disables every addition in a read-only tree", () => {
    navigation({ ...family, parents: [], spouses: [], children: [] }, { readOnly: true });
    expect(screen.queryByRole("button", { name: "Add Father…" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add Mother…" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Add Child… ▾" }));
    expect(menuItems()).toEqual([["Add Child…", true]]);
  });
});

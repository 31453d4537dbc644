// The items of the profile's "Add relative" and "More" menus. They are
// worked out from the person and the page's state alone, so which items are
// offered and when they are greyed out can be checked without the page.
import type { MenuButtonItem } from "../../kit/MenuButton";
import { canAddParent, preferredParentSet } from "../../persons/relationshipLabels";
import type { EditedRelative } from "../../editors/person/editedPerson";
import type { RelativeRole } from "../../editors/relatives/attachRequest";

export function addRelativeItems(parents: readonly EditedRelative[], onAdd: (role: RelativeRole) => void): MenuButtonItem[] {
  const preferred = preferredParentSet(parents);
  return [
    { label: "Add father…", disabled: !canAddParent(preferred, "father"), run: () => onAdd("father") },
    { label: "Add mother…", disabled: !canAddParent(preferred, "mother"), run: () => onAdd("mother") },
    { label: "Add parents…", disabled: parents.length > 0, run: () => onAdd("parents") },
    { label: "Add spouse…", run: () => onAdd("spouse") },
    { label: "Add child…", run: () => onAdd("child") },
    "separator",
    { label: "Add unrelated person…", run: () => onAdd("unrelated") },
  ];
}

export interface MoreMenuState {
  bookmarked: boolean;
  isHome: boolean;
  readOnly: boolean;
  /** The shown spouse's name ("" when unnamed), or null without a shown spouse. */
  partner: string | null;
  spouseCount: number;
  showHistory: boolean;
  /** Whether the shell can open the historical events and research tasks. */
  withShell: boolean;
}

export interface MoreMenuActions {
  toggleBookmark: () => void;
  setHome: () => void;
  /** Absent while the program has no such dialog; the item is then greyed out. */
  editPerson?: () => void;
  editRelationship?: () => void;
  spouseOrder: () => void;
  toggleHistory: () => void;
  manageHistory?: () => void;
  allTasks?: () => void;
  print: () => void;
  deletePerson: () => void;
}

export function partnerLabel(name: string | null | undefined): string {
  return name && name.trim() !== "" ? name : "unnamed partner";
}

export function moreItems(state: MoreMenuState, actions: MoreMenuActions): MenuButtonItem[] {
  const relationship = state.partner === null ? "Edit relationship…" : `Edit relationship with ${partnerLabel(state.partner)}…`;
  const shellItems: MenuButtonItem[] = state.withShell
    ? [
        { label: "Manage historical events…", disabled: !actions.manageHistory, run: () => actions.manageHistory?.() },
        { label: "All research tasks…", disabled: !actions.allTasks, run: () => actions.allTasks?.() },
      ]
    : [];
  return [
    { label: "Bookmark", checked: state.bookmarked, run: actions.toggleBookmark },
    { label: "Set as home person", checked: state.isHome, disabled: state.readOnly || state.isHome, run: actions.setHome },
    "separator",
    { label: "Edit person…", disabled: !actions.editPerson, run: () => actions.editPerson?.() },
    { label: relationship, disabled: state.partner === null || !actions.editRelationship, run: () => actions.editRelationship?.() },
    { label: "Set spouse order…", disabled: state.spouseCount < 2, run: actions.spouseOrder },
    "separator",
    { label: "Show historical events", checked: state.showHistory, run: actions.toggleHistory },
    ...shellItems,
    "separator",
    { label: "Print…", run: actions.print },
    { label: "Delete person…", disabled: state.readOnly, run: actions.deletePerson },
  ];
}

// What the People workspace mounts to edit the selected person: the "Add ▾"
// menu with its dialogs and the quick editor beside the tree, and the
// classic person view of the Person subview. The workspace hands in the
// `get_person` answer it already holds.
import { lazy, Suspense, useState } from "react";
import type { PeopleLists } from "../../persons/peopleLists";
import { AddRelativeDialog } from "../relatives/AddRelativeDialog";
import { AddRelativeMenu } from "../relatives/AddRelativeMenu";
import { shownAfterAdding, type RelativeRole } from "../relatives/attachRequest";
import type { SupportTab } from "./ClassicPersonView";
import type { EditedPerson } from "./editedPerson";
import { NewPersonCard } from "./NewPersonCard";
import { QuickEditor } from "./QuickEditor";
import "../editors.css";

const ClassicPersonView = lazy(() => import("./ClassicPersonView").then((module) => ({ default: module.ClassicPersonView })));

export interface PersonEditingProps {
  /** The `get_person` answer of the selected person, or null. */
  detail: unknown;
  spouseRel: number | null;
  revision: number;
  readOnly: boolean;
  onChanged: () => void;
  onSelect: (id: number) => void;
  /** The quick editor's count tabs open the Person subview on one of its tabs. */
  onOpenPersonView: (tab: SupportTab | "facts") => void;
  lists: PeopleLists;
  onEditPerson?: () => void;
  /** The "Add ▾" menu above the quick editor; the classic workspace keeps it in its header. */
  addMenu: boolean;
  /** The shell's way to add a person unrelated to anyone, where it has one. */
  onAddUnrelated?: () => void;
}

/**
 * The "Add ▾" menu with the dialogs it opens; `onCreated` receives the person
 * to show next: a new unrelated person, else the person the relative was
 * added to.
 */
export function AddRelativeControl(props: {
  person: EditedPerson | null;
  onCreated: (id: number) => void;
  label?: string;
  initial?: RelativeRole | null;
  readOnly?: boolean;
  onAddUnrelated?: () => void;
}) {
  const [role, setRole] = useState<RelativeRole | null>(props.initial ?? null);
  const { onAddUnrelated } = props;
  const ask = (asked: RelativeRole) => (asked === "unrelated" && onAddUnrelated ? onAddUnrelated() : setRole(asked));
  const created = (id: number) => {
    setRole(null);
    props.onCreated(shownAfterAdding(role ?? "unrelated", props.person?.id ?? null, id));
  };
  return (
    <>
      <AddRelativeMenu person={props.person} onAdd={ask} label={props.label} readOnly={props.readOnly} />
      {role === "unrelated" && <NewPersonCard onClose={() => setRole(null)} onCreated={created} />}
      {role !== null && role !== "unrelated" && <AddRelativeDialog role={role} person={props.person} onClose={() => setRole(null)} onCreated={created} />}
    </>
  );
}

export function PersonEditing(props: PersonEditingProps) {
  const person = (props.detail as EditedPerson | null) ?? null;
  const [spouseDialog, setSpouseDialog] = useState(false);
  const changedAndSelect = (id: number) => {
    setSpouseDialog(false);
    props.onChanged();
    if (id !== person?.id) props.onSelect(id);
  };
  return (
    <div className="person-editing">
      {props.addMenu && (
        <div className="person-editing-tools" role="toolbar" aria-label="Edit person">
          <AddRelativeControl person={person} onCreated={changedAndSelect} readOnly={props.readOnly} onAddUnrelated={props.onAddUnrelated} />
        </div>
      )}
      <QuickEditor
        person={person}
        spouseRel={props.spouseRel}
        revision={props.revision}
        onChanged={props.onChanged}
        onAddSpouse={() => setSpouseDialog(true)}
        onOpenPersonView={props.onOpenPersonView}
        lists={props.lists}
        onEditPerson={props.onEditPerson}
        readOnly={props.readOnly}
      />
      {spouseDialog && person && <AddRelativeDialog role="spouse" person={person} onClose={() => setSpouseDialog(false)} onCreated={() => changedAndSelect(person.id)} />}
    </div>
  );
}

/** The Person subview of the classic interface: the full view of the selected person. */
export function PersonSubview(
  props: Omit<PersonEditingProps, "onOpenPersonView" | "lists" | "onEditPerson" | "addMenu"> & { support: SupportTab; initialFact?: number | null },
) {
  return (
    <Suspense fallback={<p className="muted">Loading…</p>}>
      <ClassicPersonView
        person={(props.detail as EditedPerson | null) ?? null}
        initialSupport={props.support}
        initialFact={props.initialFact}
        revision={props.revision}
        readOnly={props.readOnly}
        onChanged={props.onChanged}
        onSelect={props.onSelect}
      />
    </Suspense>
  );
}

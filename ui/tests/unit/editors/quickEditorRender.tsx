// Renders the quick editor alone for a person, with the home person and
// bookmark callbacks the test gives.
import { render } from "@testing-library/react";
import { QuickEditor, type QuickEditorProps } from "../../../src/editors/person/QuickEditor";
import type { EditedPerson } from "../../../src/editors/person/editedPerson";

export function renderQuickEditor(person: EditedPerson, lists: QuickEditorProps["lists"], onEditPerson?: () => void) {
  return render(
    <QuickEditor
      person={person}
      spouseRel={null}
      revision={0}
      onChanged={() => {}}
      onAddSpouse={() => {}}
      onOpenPersonView={() => {}}
      lists={lists}
      onEditPerson={onEditPerson}
    />,
  );
}

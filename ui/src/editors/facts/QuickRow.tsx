// One row of the quick editor: the caption and the date, place and
// description of the tag's preferred fact. Emptying all three deletes the
// fact; filling one in on an empty row creates it as preferred.
import { CitationButton } from "../citations/CitationButton";
import type { FactOwner } from "../factSave";
import type { EditedFact } from "../person/editedPerson";
import { FactFields } from "./FactFields";
import { useFactFieldEditor, type WarnFor } from "./useFactFieldEditor";

export interface QuickRowProps {
  caption: string;
  name: string;
  tag: string;
  fact: EditedFact | null;
  owner: FactOwner;
  warnFor: WarnFor;
  subject: { person: string; spouse?: string | null };
  revision: number;
  onChanged: () => void;
  disabled?: boolean;
}

export function QuickRow(props: QuickRowProps) {
  const editor = useFactFieldEditor({
    fact: props.fact,
    owner: props.owner,
    tag: props.tag,
    onChanged: props.onChanged,
    deleteWhenEmpty: true,
    preferredOnCreate: true,
    warnFor: props.warnFor,
  });
  return (
    <div className="quick-row" data-tag={props.tag}>
      <span className="quick-caption">{props.caption}</span>
      <FactFields label={props.name} editor={editor} layout="stacked" subject={{ ...props.subject, factName: props.name }} disabled={props.disabled} />
      <CitationButton
        target={props.fact ? { kind: "fact", id: props.fact.id } : null}
        label={props.name}
        subject={props.subject.spouse ? `${props.subject.person} and ${props.subject.spouse}` : props.subject.person}
        count={props.fact?.citation_count ?? 0}
        revision={props.revision}
        onChanged={props.onChanged}
        disabled={props.disabled}
      />
    </div>
  );
}

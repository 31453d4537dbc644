// The table of a person's family links: each parent set with the type of
// each parent's link and which set is preferred, then each spouse with the
// couple's type and status and the couple's children with their link type
// and order. Every change is one undoable step; removing a link keeps the
// people.
import { useEffect, useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { CHILD_RELATIONSHIPS, COUPLE_STATUSES, COUPLE_TYPES, type Choice } from "../../persons/relationshipLabels";
import type { EditedPerson, EditedRelative } from "../person/editedPerson";
import { parentSetName, parentSets, wholeOrderAtLeastOne } from "./familyLinks";
import { PreferredParentChooser } from "./PreferredParentChooser";

export interface FamilyLinkTableProps {
  person: EditedPerson;
  onChanged: () => void;
  onSelect: (id: number) => void;
  readOnly?: boolean;
}

interface Ambiguity {
  child_id: number;
  relationship_id: number;
}

export function ChoiceSelect(props: { label: string; value: string; choices: readonly Choice[]; disabled?: boolean; onChange: (value: string) => void }) {
  return (
    <select aria-label={props.label} value={props.value} disabled={props.disabled} onChange={(event) => props.onChange(event.target.value)}>
      {props.value === "" && <option value="" />}
      {props.choices.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
}

const natureOf = (link: EditedRelative) => (link.nature ?? "").toLowerCase() || "birth";
const sideUpdate = (link: EditedRelative, nature: string) => ({
  fatherNature: link.link_side === "father" ? nature : null,
  motherNature: link.link_side === "mother" ? nature : null,
  childOrder: null,
  preferred: null,
});

/** The name (a link to the person) and the birth and death cells of a row. */
function PersonCells({ person, onSelect }: { person: EditedRelative["person"]; onSelect: (id: number) => void }) {
  return (
    <>
      <td>
        <button type="button" className="link" data-person={person.id} onClick={() => onSelect(person.id)}>
          {person.display_name || "(unnamed)"}
        </button>
      </td>
      <td>{person.birth ? formatDate(person.birth) : ""}</td>
      <td>{person.death ? formatDate(person.death) : ""}</td>
    </>
  );
}

function SpouseRows(props: { spouse: EditedRelative; children: EditedRelative[]; run: (call: Promise<unknown>) => void; busy: boolean; readOnly?: boolean; onSelect: (id: number) => void }) {
  const { spouse } = props;
  const couple = useCommandQuery<{ couple_type: string; couple_status: string }>("get_relationship", { id: spouse.relationship_id });
  const name = spouse.person.display_name || "(unnamed)";
  const disabled = props.readOnly || props.busy || couple.loading;
  const update = (change: { status?: string; nature?: string }) =>
    props.run(
      invoke("update_relationship", { id: spouse.relationship_id, status: change.status ?? null, nature: change.nature ?? null, order1: null, order2: null }).then(couple.refresh),
    );
  return (
    <>
      <tr>
        <PersonCells person={spouse.person} onSelect={props.onSelect} />
        <td colSpan={2}>
          <ChoiceSelect label={`Relationship type with ${name}`} value={couple.data?.couple_type ?? ""} choices={COUPLE_TYPES} disabled={disabled} onChange={(nature) => update({ nature })} />
          <ChoiceSelect label={`Relationship status with ${name}`} value={couple.data?.couple_status ?? ""} choices={COUPLE_STATUSES} disabled={disabled} onChange={(status) => update({ status })} />
        </td>
      </tr>
      {props.children.map((child) => (
        <ChildRow key={`${child.relationship_id}-${child.person.id}`} link={child} run={props.run} busy={props.busy} readOnly={props.readOnly} onSelect={props.onSelect} />
      ))}
    </>
  );
}

function ChildRow(props: { link: EditedRelative; run: (call: Promise<unknown>) => void; busy: boolean; readOnly?: boolean; onSelect: (id: number) => void }) {
  const { link } = props;
  const name = link.person.display_name || "(unnamed)";
  const stored = String(link.child_order ?? "");
  const [order, setOrder] = useState(stored);
  useEffect(() => setOrder(stored), [stored]);
  const disabled = props.readOnly || props.busy;
  const saveOrder = () => {
    const wanted = wholeOrderAtLeastOne(order);
    if (wanted !== null && wanted !== link.child_order)
      props.run(invoke("update_child_link", { childId: link.person.id, relationshipId: link.relationship_id, fatherNature: null, motherNature: null, childOrder: wanted, preferred: null }));
    setOrder(stored);
  };
  return (
    <tr className="child-row">
      <PersonCells person={link.person} onSelect={props.onSelect} />
      <td>
        <ChoiceSelect
          label={`Relationship type for ${name} in couple #${link.relationship_id}`}
          value={natureOf(link)}
          choices={CHILD_RELATIONSHIPS}
          disabled={disabled}
          onChange={(nature) => props.run(invoke("update_child_link", { childId: link.person.id, relationshipId: link.relationship_id, ...sideUpdate(link, nature) }))}
        />
      </td>
      <td>
        <input
          type="number"
          min={1}
          step={1}
          aria-label={`Child order for ${name} in couple ${link.relationship_id}`}
          value={order}
          disabled={disabled}
          onChange={(event) => setOrder(event.target.value)}
          onBlur={saveOrder}
        />
        <button type="button" disabled={disabled} onClick={() => props.run(invoke("remove_child_link", { childId: link.person.id, relationshipId: link.relationship_id }))}>
          Remove child link
        </button>
      </td>
    </tr>
  );
}

export function FamilyLinkTable({ person, onChanged, onSelect, readOnly }: FamilyLinkTableProps) {
  const action = useCommandAction(onChanged);
  const [ambiguityKey, setAmbiguityKey] = useState(0);
  const ambiguities = useCommandQuery<Ambiguity[]>("parent_nature_ambiguities", { childId: person.id }, ambiguityKey);
  const run = (call: Promise<unknown>) => void action.run(call.then(() => setAmbiguityKey((key) => key + 1)));
  const sets = parentSets(person.parents);
  const disabled = readOnly || action.busy;

  return (
    <div className="family-links">
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      {(ambiguities.data ?? []).map((entry) => (
        <p key={entry.relationship_id} className="hint">
          Upgrade review — {parentSetName(sets.find((set) => set.id === entry.relationship_id)?.parents ?? [], "this parent set")}: a parent type edited before
          version 0.2 may have been stored against the other parent, because older versions assigned parent types by sex. Check the type beside each parent
          against your records. Stored values have been kept.{" "}
          <button type="button" onClick={() => run(invoke("mark_parent_nature_reviewed", { childId: person.id, relationshipId: entry.relationship_id }))}>
            Mark as reviewed
          </button>
        </p>
      ))}
      <PreferredParentChooser person={person} disabled={disabled} run={run} />
      <table className="grid family-link-table">
        <thead>
          <tr>
            <th>Name</th>
            <th>Birth</th>
            <th>Death</th>
            <th>Relationship</th>
            <th>Preferred parent</th>
          </tr>
        </thead>
        <tbody>
          <tr className="group-row">
            <th colSpan={5}>Father / Mother</th>
          </tr>
          {sets.length === 0 && (
            <tr>
              <td colSpan={5} className="muted">
                No parents recorded.
              </td>
            </tr>
          )}
          {sets.map((set) => [
            <tr key={`set-${set.id}`} className="group-row">
              <td colSpan={5}>{`Parent set #${set.id}: ${parentSetName(set.parents, "")}`}</td>
            </tr>,
            ...set.parents.map((link) => {
              const name = link.person.display_name || "(unnamed)";
              return (
                <tr key={`parent-${set.id}-${link.person.id}`}>
                  <PersonCells person={link.person} onSelect={onSelect} />
                  <td>
                    <ChoiceSelect
                      label={`Relationship type for ${name} in parent set #${set.id}`}
                      value={natureOf(link)}
                      choices={CHILD_RELATIONSHIPS}
                      disabled={disabled}
                      onChange={(nature) => run(invoke("update_child_link", { childId: person.id, relationshipId: set.id, ...sideUpdate(link, nature) }))}
                    />
                  </td>
                  <td>
                    {set.preferred ? "Preferred pair" : "Alternate pair"}{" "}
                    <button
                      type="button"
                      title="Remove this parent set; keep all people"
                      disabled={disabled}
                      onClick={() => run(invoke("remove_child_link", { childId: person.id, relationshipId: set.id }))}
                    >
                      Remove parent set
                    </button>
                  </td>
                </tr>
              );
            }),
          ])}
          <tr className="group-row">
            <th colSpan={5}>Spouses &amp; Children</th>
          </tr>
          {person.spouses.length === 0 && person.children.length === 0 && (
            <tr>
              <td colSpan={5} className="muted">
                No spouse, partner, or children recorded.
              </td>
            </tr>
          )}
          {person.spouses.map((spouse) => (
            <SpouseRows
              key={spouse.relationship_id}
              spouse={spouse}
              children={person.children.filter((child) => child.relationship_id === spouse.relationship_id)}
              run={run}
              busy={action.busy}
              readOnly={readOnly}
              onSelect={onSelect}
            />
          ))}
          {person.children
            .filter((child) => !person.spouses.some((spouse) => spouse.relationship_id === child.relationship_id))
            .map((child) => (
              <ChildRow key={`${child.relationship_id}-${child.person.id}`} link={child} run={run} busy={action.busy} readOnly={readOnly} onSelect={onSelect} />
            ))}
        </tbody>
      </table>
    </div>
  );
}

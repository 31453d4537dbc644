// The family of the selected person under the tree (classic) or beside the
// quick editor (modern): the preferred parents and the spouse's parents,
// the choice of parent set, the shown spouse with a spouse menu for each
// partner, the couple's marriage and the couple's children. Every add,
// choice and edit reached from here is one undoable step of the back end.
import { useCommandQuery } from "../../api/hooks";
import { PreferredParentChooser } from "../../editors/relatives/PreferredParentChooser";
import type { RelativeRole } from "../../editors/relatives/attachRequest";
import { formatDate } from "../../kit/dates";
import { Icon } from "../../kit/Icon";
import { MenuButton, type MenuButtonItem } from "../../kit/MenuButton";
import { useIsModernInterface } from "../../kit/interface";
import { getPreference } from "../../prefs/store";
import type { ParentEntry, PersonSummary } from "../../persons/personTypes";
import { coupleStatusLabel } from "../../persons/relationshipLabels";
import { dateInPlace, marriageLine, parentsLink, preferredOfTag, spouseCountTitle, spouseYears, type PaneFact } from "./familyRows";
import type { ShownFamily, WorkspaceDetail } from "./personDetail";

export interface FamilyPaneProps {
  detail: WorkspaceDetail | null;
  personName: string;
  family: ShownFamily | null;
  spouseRel: number | null;
  revision: number;
  readOnly: boolean;
  busy: boolean;
  onSelect: (id: number) => void;
  /** Shows a couple of a person, selecting that person first when needed. */
  onGoToCouple: (personId: number, relationshipId: number) => void;
  onAdd: (role: RelativeRole, forId: number) => void;
  onSpouseOrder: (personId: number) => void;
  onEditRelationship?: (relationshipId: number) => void;
  /** Runs a change the workspace reports and refreshes after. */
  run: (call: Promise<unknown>) => void;
}

interface SpouseDetail {
  id: number;
  facts: PaneFact[];
  parents: ParentEntry[];
  spouses: { person: PersonSummary; relationship_id: number }[];
}

interface CoupleRead {
  facts: PaneFact[];
  couple_status?: string | null;
}

const nameOf = (person: PersonSummary) => person.display_name || "(unnamed)";

/** The couple's status as the marriage line shows it; none when unset. */
function statusOf(couple: CoupleRead | undefined): string | null {
  const status = (couple?.couple_status ?? "").trim();
  return status === "" || status.toLowerCase() === "none" ? null : coupleStatusLabel(status);
}

function SpouseMenu(props: {
  owner: { id: number; name: string };
  spouses: readonly { person: PersonSummary; relationship_id: number }[];
  shownRel: number | null;
  modern: boolean;
  readOnly: boolean;
  onGo: (relationshipId: number) => void;
  onAdd: () => void;
  onOrder: () => void;
}) {
  const count = props.spouses.length;
  const items: MenuButtonItem[] = props.spouses.map((entry) => ({
    label: nameOf(entry.person),
    checked: entry.relationship_id === props.shownRel,
    run: () => props.onGo(entry.relationship_id),
  }));
  if (items.length > 0) items.push("separator");
  items.push(
    { label: "Add Spouse…", disabled: props.readOnly, run: props.onAdd },
    { label: "Set Spouse Order…", disabled: props.readOnly || count < 2, run: props.onOrder },
  );
  const label = props.modern ? `Spouses of ${props.owner.name} · ${count}` : `⚭ ▾ ${count}`;
  return (
    <MenuButton
      className="family-spouse-menu"
      label={props.modern ? <Icon name="rings" /> : label}
      ariaLabel={label}
      title={props.modern ? label : spouseCountTitle(count)}
      items={items}
    />
  );
}

function ParentsButton(props: { parents: readonly ParentEntry[]; title: (names: string) => string; classic: boolean; onSelect: (id: number) => void }) {
  const link = parentsLink(props.parents);
  if (!link) return null;
  return (
    <button type="button" className="link person-link" title={props.title(link.names)} onClick={() => props.onSelect(link.goTo)}>
      {props.classic ? link.short : link.names}
    </button>
  );
}

export function FamilyPane(props: FamilyPaneProps) {
  const modern = useIsModernInterface();
  const { detail, family } = props;
  const shown = detail ? (detail.spouses.find((entry) => entry.relationship_id === props.spouseRel) ?? detail.spouses[0]) : undefined;
  const spouse = family?.spouse ?? null;
  const spouseRead = useCommandQuery<SpouseDetail>("get_person", { id: spouse?.id ?? 0 }, props.revision, Boolean(spouse));
  const spouseDetail = spouse && spouseRead.data?.id === spouse.id ? spouseRead.data : null;
  const coupleRead = useCommandQuery<CoupleRead>("get_relationship", { id: shown?.relationship_id ?? 0 }, props.revision, Boolean(shown));
  const couple = shown ? (coupleRead.data ?? undefined) : undefined;

  if (!detail || !family)
    return (
      <section className="family-pane" aria-label="Family">
        <p className="pane-empty">
          {modern ? "Choose someone to see their parents, spouse and children." : "Select a person to see their spouse, parents, and children."}
        </p>
      </section>
    );

  const homeCountry = String(getPreference("places.homeCountry") ?? "");
  const shownRel = shown?.relationship_id ?? null;
  const disabled = props.readOnly || props.busy;
  const add = (role: RelativeRole, forId = detail.id) => (
    <button type="button" className="family-add" disabled={props.readOnly} onClick={() => props.onAdd(role, forId)}>
      {role === "parents" ? "Add Parents…" : role === "spouse" ? (modern ? "Add Spouse" : "Add Spouse…") : "Add Child…"}
    </button>
  );
  const personMenu = (
    <SpouseMenu
      owner={{ id: detail.id, name: props.personName }}
      spouses={detail.spouses}
      shownRel={shownRel}
      modern={modern}
      readOnly={props.readOnly}
      onGo={(relationshipId) => props.onGoToCouple(detail.id, relationshipId)}
      onAdd={() => props.onAdd("spouse", detail.id)}
      onOrder={() => props.onSpouseOrder(detail.id)}
    />
  );
  const spouseMenu = spouse && spouseDetail && (
    <SpouseMenu
      owner={{ id: spouse.id, name: nameOf(spouse) }}
      spouses={spouseDetail.spouses}
      shownRel={shownRel}
      modern={modern}
      readOnly={props.readOnly}
      onGo={(relationshipId) => props.onGoToCouple(spouse.id, relationshipId)}
      onAdd={() => props.onAdd("spouse", spouse.id)}
      onOrder={() => props.onSpouseOrder(spouse.id)}
    />
  );
  const spouseLink = spouse && (
    <button type="button" className="link person-link family-spouse" title={`Go to ${nameOf(spouse)}`} data-person={spouse.id} onClick={() => props.onSelect(spouse.id)}>
      {nameOf(spouse)}
      {spouseYears(spouse, spouseDetail?.facts ?? null) && <span className="years"> {spouseYears(spouse, spouseDetail?.facts ?? null)}</span>}
    </button>
  );
  const parents = parentsLink(detail.parents) && <ParentsButton parents={detail.parents} classic={!modern} title={(names) => `Go to parents: ${names}`} onSelect={props.onSelect} />;
  const spouseParents = spouseDetail && parentsLink(spouseDetail.parents) && (
    <ParentsButton parents={spouseDetail.parents} classic={!modern} title={() => "Go to the spouse's parents"} onSelect={props.onSelect} />
  );
  const chooser = (
    <PreferredParentChooser person={detail as unknown as Parameters<typeof PreferredParentChooser>[0]["person"]} modern={modern} disabled={disabled} run={props.run} />
  );
  const marriage = shown && (
    <div className="family-marriage">
      <span className="family-caption">{modern ? "Marriage" : "Marriage:"}</span>
      <span className="family-marriage__line">{marriageLine(couple?.facts ?? [], statusOf(couple), homeCountry)}</span>
      {props.onEditRelationship && (
        <button
          type="button"
          className="family-edit"
          title="Marriage facts, notes, and media (Edit Relationship…)"
          aria-label="Marriage facts, notes, and media (Edit Relationship…)"
          onClick={() => props.onEditRelationship!(shown.relationship_id)}
        >
          <Icon name="edit" />
        </button>
      )}
    </div>
  );
  const vitals = (facts: readonly PaneFact[]) => (
    <dl className="couple-card__vitals">
      <dt>Born:</dt>
      <dd>{dateInPlace(preferredOfTag(facts, "BIRT"), homeCountry)}</dd>
      <dt>Died:</dt>
      <dd>{dateInPlace(preferredOfTag(facts, "DEAT"), homeCountry)}</dd>
    </dl>
  );

  if (modern)
    return (
      <section className="family-pane modern" aria-label="Family">
        <div className="family-row">
          <span className="family-caption">Parents</span>
          {parents ?? add("parents")}
        </div>
        {chooser}
        <div className="family-row">
          <span className="family-caption">Spouse’s parents</span>
          {spouseParents ?? <span className="muted">None recorded</span>}
        </div>
        <div className="family-row">
          <span className="family-caption">Spouse</span>
          {spouseLink ?? add("spouse")}
          {personMenu}
          {spouseMenu}
        </div>
        {marriage}
        <div className="family-children">
          <span className="family-caption">{`Children ${family.children.length}`}</span>
          {family.children.length === 0 ? (
            <p className="muted">No children recorded for this couple.</p>
          ) : (
            <ul>
              {family.children.map((child) => (
                <li key={child.id}>
                  <button type="button" className="link person-link" title={`Go to ${nameOf(child)}`} data-person={child.id} onClick={() => props.onSelect(child.id)}>
                    {nameOf(child)}
                  </button>{" "}
                  <span className="years">{spouseYears(child, null)}</span>
                </li>
              ))}
            </ul>
          )}
          {add("child")}
        </div>
      </section>
    );

  return (
    <section className="family-pane classic" aria-label="Family">
      <div className="family-parents">
        <span>{parents ?? add("parents")}</span>
        <span>{spouseParents}</span>
      </div>
      {chooser}
      <div className="couple-cards">
        <div className="couple-card">
          <div className="couple-card__head">
            <strong>{props.personName}</strong>
            {personMenu}
          </div>
          {vitals(detail.facts)}
        </div>
        {spouse ? (
          <div className="couple-card">
            <div className="couple-card__head">
              {spouseLink}
              {spouseMenu}
            </div>
            {vitals(spouseDetail?.facts ?? [])}
          </div>
        ) : (
          <div className="couple-card couple-card--add">{add("spouse")}</div>
        )}
      </div>
      {marriage}
      <table className="grid family-children-grid">
        <thead>
          <tr>
            <th>Go</th>
            <th>{`Children: ${family.children.length}`}</th>
            <th>Sex</th>
            <th>Birth</th>
            <th>Death</th>
          </tr>
        </thead>
        <tbody>
          {family.children.length === 0 ? (
            <tr>
              <td colSpan={5} className="muted">
                No children recorded for this couple.
              </td>
            </tr>
          ) : (
            family.children.map((child) => (
              <tr key={child.id}>
                <td>
                  <button type="button" className="link" title={`Go to ${nameOf(child)}`} data-person={child.id} onClick={() => props.onSelect(child.id)}>
                    ➜
                  </button>
                </td>
                <td>{nameOf(child)}</td>
                <td>{child.sex === "Unknown" ? "" : child.sex.slice(0, 1)}</td>
                <td>{child.birth ? formatDate(child.birth) : ""}</td>
                <td>{child.death ? formatDate(child.death) : ""}</td>
              </tr>
            ))
          )}
        </tbody>
      </table>
      {add("child")}
    </section>
  );
}

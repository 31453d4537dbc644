// One place (or a jurisdiction shown like one): its names, chain of
// jurisdictions, coordinates on the map, how it was located, the people
// and events that use it, its web links and tasks, its editable details
// and the tools to merge a duplicate into it. A place without coordinates
// is looked up once, automatically, when it is first opened.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { savePlace, type Place } from "../api/commands";
import type { ActionState } from "../api/hooks";
import { useCommandQuery } from "../api/hooks";
import { Card } from "../kit/Card";
import { coordinateText, hasCoordinates, parseCoordinates } from "../geo/coordinates";
import { autoLocationState, type LocationMatch } from "../geo/locationMatch";
import { isCancelled, locatePlace, locatePlaceName, savedAutomatically, searchErrorText, searchesOnline, usingMatchText, withTimeout, type PlaceRecord } from "../geo/locationSearch";
import { treeKnowledge } from "../geo/placeContext";
import { LocationSearch } from "../map/LocationSearch";
import { PlacesMap } from "../map/PlacesMap";
import { RecordAttachments } from "../panels/RecordAttachments";
import { autoState, markShown, recordAutoState, releaseShown, useAutoLocations, wasLookedUp, wasShown } from "./autoLocation";
import { AutoLocationStatus } from "./AutoLocationStatus";
import { coordinateFieldText, draftOf, placeToSave, type PlaceDraft } from "./placeDraft";
import { PlaceMergeTools, type PlaceMerge } from "./PlaceMergeTools";
import { liesWithin, placeHeading, placeParts } from "./placeTree";
import { PlaceUsage } from "./PlaceUsage";

export interface PlaceEditorProps {
  place: PlaceRecord;
  jurisdiction: boolean;
  places: readonly PlaceRecord[];
  merges: readonly PlaceMerge[];
  modern: boolean;
  revision: number;
  action: ActionState;
  /** Reloads the workspace after an edit. */
  onChanged: () => void;
  onSelect: (id: number) => void;
  onJurisdiction: (parts: string[]) => void;
  onPerson: (id: number) => void;
  /** Shown beside the heading (the delete button). */
  actions?: ReactNode;
}

const AUTO_TIME_LIMIT_MS = 15_000;

interface PlaceAuthority {
  standardized_name: string | null;
  locality_verified: boolean;
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="place-section">
      <h2>{title}</h2>
      {children}
    </section>
  );
}

export function PlaceEditor(props: PlaceEditorProps) {
  const { place, jurisdiction, places, merges, modern, revision, action, onChanged, onSelect, onJurisdiction, onPerson, actions } = props;
  useAutoLocations();
  const original = draftOf(place);
  const [draft, setDraft] = useState<PlaceDraft>(original);
  const [placing, setPlacing] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [finding, setFinding] = useState(false);
  const [wide, setWide] = useState(jurisdiction);
  const nameRef = useRef(place.name);
  const authority = useCommandQuery<PlaceAuthority>("place_authority", { id: place.id }, revision, !jurisdiction);
  const dirty = JSON.stringify(draft) !== JSON.stringify(original);
  nameRef.current = draft.name;
  const state = jurisdiction ? undefined : autoState(place.id);

  const change = (update: Partial<PlaceDraft>) => setDraft((before) => ({ ...before, ...update }));
  const applyMatch = (match: LocationMatch, extra = "") => {
    change({
      latitude: coordinateFieldText(match.latitude),
      longitude: coordinateFieldText(match.longitude),
      ...(match.country_code ? { countryCode: match.country_code } : {}),
    });
    setPlacing(false);
    setMessage(usingMatchText(match, extra));
  };

  // Looks a place without coordinates up once while the page lives. Viewing
  // never writes: a sure match only fills the fields, for the user to save.
  useEffect(() => {
    if (jurisdiction || hasCoordinates(place) || wasLookedUp(place.id) || wasShown(place.id)) return;
    markShown(place.id);
    const controller = new AbortController();
    const limit = withTimeout(controller.signal, AUTO_TIME_LIMIT_MS);
    const online = searchesOnline();
    const asked = place.name;
    setFinding(true);
    void (async () => {
      try {
        const result = await locatePlace(place, await treeKnowledge(places), limit.signal);
        if (controller.signal.aborted || nameRef.current !== asked) return;
        const found = autoLocationState(result, online);
        if (!result || !found.best) return recordAutoState(place.id, found);
        if (!result.saveable) return recordAutoState(place.id, { ...found, review: !result.approximate });
        setDraft((before) => {
          if (before.latitude.trim() !== "" || before.longitude.trim() !== "") return before;
          setMessage(`Found ${found.best!.label}. Save place to keep this location.`);
          return {
            ...before,
            latitude: coordinateFieldText(found.best!.latitude),
            longitude: coordinateFieldText(found.best!.longitude),
            ...(found.best!.country_code && before.countryCode.trim() === "" ? { countryCode: found.best!.country_code } : {}),
          };
        });
        recordAutoState(place.id, found);
      } catch (failure) {
        if (isCancelled(failure, limit.signal)) return;
        recordAutoState(place.id, { ...autoLocationState(null, online), error: searchErrorText(failure, limit.signal) });
      } finally {
        limit.done();
        if (!controller.signal.aborted) setFinding(false);
      }
    })();
    return () => {
      if (controller.signal.aborted) return;
      controller.abort();
      if (!autoState(place.id)) releaseShown(place.id);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The lookup belongs to the place, not to each edit of it.
  }, [place.id, jurisdiction]);

  const searchOnlineOnce = async () => {
    const limit = withTimeout(undefined, AUTO_TIME_LIMIT_MS);
    setFinding(true);
    try {
      const result = await locatePlaceName(place.name, limit.signal, { online: true });
      recordAutoState(place.id, { ...autoLocationState(result, true), review: Boolean(result) });
    } catch (failure) {
      recordAutoState(place.id, { ...autoLocationState(null, true), error: searchErrorText(failure, limit.signal) });
    } finally {
      limit.done();
      setFinding(false);
    }
  };

  const save = async () => {
    const saving = placeToSave(place, draft);
    if (!saving.ok) return setMessage(saving.error);
    setMessage(null);
    const done = await action.run(() => savePlace({ input: saving.input as unknown as Place }));
    if (done !== undefined) onChanged();
  };

  const parts = placeParts(place);
  const chain = parts.slice(1).map((_, index) => parts.slice(index + 1));
  const within = jurisdiction ? places.filter((each) => liesWithin(each, place)) : [];
  const edited = parseCoordinates(draft.latitude, draft.longitude);
  const preview = edited.ok && edited.latitude !== null ? { latitude: edited.latitude, longitude: edited.longitude } : { latitude: null, longitude: null };
  const mapPlaces = jurisdiction ? within : places.map((each) => (each.id === place.id ? { ...each, ...preview } : each));
  const located = hasCoordinates(place);
  const auto = savedAutomatically(place, state);
  const usageIds = wide ? places.filter((each) => liesWithin(each, place)).map((each) => each.id) : [place.id];

  const facts: [string, string][] = jurisdiction
    ? [["Kind", `Jurisdiction · ${within.length} place ${within.length === 1 ? "record" : "records"} within`]]
    : [
        ...(place.name !== parts.join(", ") ? ([["Recorded as", place.name]] as [string, string][]) : []),
        ...((place.alternate_names ?? []).length > 0 ? ([["Other names", (place.alternate_names ?? []).join("; ")]] as [string, string][]) : []),
        [
          "Coordinates",
          located ? coordinateText(place.latitude!, place.longitude!) + (auto ? ` · ${state!.confident ? "located automatically" : "best guess, check the pin"}` : "") : "Not recorded",
        ],
        ["Country code", place.country_code ?? ""],
        ["Standardized", authority.data?.standardized_name ?? "No standardized geography recorded"],
        [
          "Locality",
          authority.data?.locality_verified
            ? "Modern locality matched in the bundled gazetteer; the historical label is kept."
            : "Unverified. A recognized country does not verify the locality.",
        ],
      ];

  const heading = (
    <header className="place-page__head">
      <div>
        <h1>{jurisdiction ? parts[0] : placeHeading(place)}</h1>
        {chain.length > 0 && (
          <p className="place-page__chain">
            in{" "}
            {chain.map((above, index) => (
              <span key={above.join("/")}>
                {index > 0 && ", "}
                <button type="button" className="link" title={`Everyone linked to ${above.join(", ")}`} onClick={() => onJurisdiction(above)}>
                  {above[0]}
                </button>
              </span>
            ))}
          </p>
        )}
      </div>
      {actions}
    </header>
  );

  const mapPart = (
    <>
      <PlacesMap
        places={mapPlaces}
        selectedId={jurisdiction ? null : place.id}
        onSelect={onSelect}
        placing={placing}
        onLocate={
          jurisdiction
            ? undefined
            : (latitude, longitude) => {
                change({ latitude: coordinateFieldText(latitude), longitude: coordinateFieldText(longitude) });
                setPlacing(false);
                setMessage("Coordinates updated. Save place to keep them; this does not verify the entered label.");
              }
        }
      />
      {!jurisdiction && (
        <>
          <p>
            <button type="button" onClick={() => setPlacing((was) => !was)}>
              {placing ? "Cancel setting pin" : "Set pin on map"}
            </button>{" "}
            {(located ? "Coordinates recorded; review the pin before saving. " : "No coordinates yet. Find a location below or set the pin on the map. ") +
              "A pin records a position; it does not verify a historical locality."}
          </p>
          {finding && <p role="status">Finding this place on the map…</p>}
          <AutoLocationStatus place={place} state={state} hasFieldCoordinates={draft.latitude.trim() !== "" || draft.longitude.trim() !== ""} onUse={(match) => applyMatch(match)} onSearchOnline={() => void searchOnlineOnce()} />
          {message && <p className="place-page__message" role="status">{message}</p>}
          <details className="place-page__find" open={!located}>
            <summary>Find coordinates by name</summary>
            <LocationSearch name={place.name} onPick={(match) => applyMatch(match, " Historical name preserved.")} />
          </details>
        </>
      )}
    </>
  );

  const detailsForm = jurisdiction ? (
    <p className="hint">
      {modern ? "Select a place record within this jurisdiction to edit its label or coordinates." : "Select a specific place record below this jurisdiction to edit its label or coordinates."}
    </p>
  ) : (
    <form
      className="place-form"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <label className="field">
        <span className="field-label">Original / historical place name</span>
        <input required value={draft.name} onChange={(event) => change({ name: event.target.value })} />
      </label>
      <label className="field">
        <span className="field-label">Short display name</span>
        <input value={draft.displayName} onChange={(event) => change({ displayName: event.target.value })} />
      </label>
      <label className="field">
        <span className="field-label">Country code</span>
        <input value={draft.countryCode} maxLength={2} onChange={(event) => change({ countryCode: event.target.value })} />
      </label>
      <label className="field">
        <span className="field-label">Hierarchy</span>
        <input value={draft.hierarchy} onChange={(event) => change({ hierarchy: event.target.value })} />
        <span className="hint">Most specific to least specific, separated by commas.</span>
      </label>
      <label className="field">
        <span className="field-label">Alternate names</span>
        <textarea rows={3} value={draft.alternateNames} onChange={(event) => change({ alternateNames: event.target.value })} />
        <span className="hint">One historical or alternate name per line.</span>
      </label>
      <label className="field">
        <span className="field-label">Latitude</span>
        <input type="number" min={-90} max={90} step="any" value={draft.latitude} onChange={(event) => change({ latitude: event.target.value })} />
      </label>
      <label className="field">
        <span className="field-label">Longitude</span>
        <input type="number" min={-180} max={180} step="any" value={draft.longitude} onChange={(event) => change({ longitude: event.target.value })} />
      </label>
      <p className="hint">
        {modern ? "Changes to the pin and the details are kept when you save." : "Use Find location or enter decimal coordinates. Changes to the pin and place details are kept when you save."}
      </p>
      <button type="submit" className="primary" disabled={action.busy || draft.name.trim() === ""}>
        Save place
      </button>
    </form>
  );

  const scopeSwitch = (
    <div className="place-usage__scope" role="radiogroup" aria-label="Facts shown">
      <label>
        <input type="radio" checked={!wide} onChange={() => setWide(false)} disabled={jurisdiction} />
        {modern ? "This place" : "Linked to This"}
      </label>
      <label>
        <input type="radio" checked={wide} onChange={() => setWide(true)} />
        {modern ? "Including places within" : "Linked to All"}
      </label>
    </div>
  );

  const mergeTools = !jurisdiction && <PlaceMergeTools place={place} places={places} merges={merges} action={action} onChanged={onChanged} />;

  if (!modern)
    return (
      <div className="place-page classic">
        {heading}
        <Card title="Map">{mapPart}</Card>
        <Card title="Linked people and facts">
          {scopeSwitch}
          <p className="hint">{wide ? "Includes places below this entered jurisdiction." : "Only this exact place record."}</p>
          <PlaceUsage ids={usageIds} wide={wide} modern={false} revision={revision} onPerson={onPerson} />
        </Card>
        {!jurisdiction && (
          <Card title="Web links and tasks">
            <RecordAttachments target={{ kind: "place", id: place.id }} revision={revision} label="Place" />
          </Card>
        )}
        <Card title="Place details">
          {!jurisdiction && (
            <>
              <p>{authority.data?.standardized_name ? `Standardized geography: ${authority.data.standardized_name}` : "No standardized geography recorded"}</p>
              <p>
                {authority.data?.locality_verified
                  ? "Modern locality matched in bundled gazetteer; historical label retained."
                  : "Entered locality is unverified. A recognized country does not verify it."}
              </p>
            </>
          )}
          {detailsForm}
        </Card>
        {mergeTools && <Card title="Merge another place into this one">{mergeTools}</Card>}
      </div>
    );

  return (
    <div className="place-page">
      {heading}
      <dl className="place-page__facts">
        {facts.map(([term, value]) => (
          <div key={term}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      {mapPart}
      <Section title="People and events here">
        {scopeSwitch}
        <PlaceUsage ids={usageIds} wide={wide} modern revision={revision} onPerson={onPerson} />
      </Section>
      {!jurisdiction && (
        <Section title="Web links and tasks">
          <RecordAttachments target={{ kind: "place", id: place.id }} revision={revision} />
        </Section>
      )}
      <details className="place-page__details" open={dirty || undefined}>
        <summary>{`Place details${dirty ? " · unsaved changes" : ""}`}</summary>
        {detailsForm}
      </details>
      {mergeTools && (
        <Section title="Merge a duplicate into this place">
          {mergeTools}
        </Section>
      )}
    </div>
  );
}

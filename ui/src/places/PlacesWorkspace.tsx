// The Places workspace: every place record of the tree, grouped by the
// jurisdictions the user entered or as a flat list, beside one place (or
// jurisdiction) at a time. Places without coordinates can be located one by
// one or all at once; every edit made here is one step Ctrl+Z undoes.
import { lazy, Suspense, useEffect, useMemo, useRef, useState } from "react";
import { createPlace, deletePlace } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Card } from "../kit/Card";
import { EmptyState } from "../kit/EmptyState";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { PlaceField } from "../kit/PlaceField";
import type { PlaceRecord } from "../geo/locationSearch";
import { PlacesMap } from "../map/PlacesMap";
import type { UsageRow } from "../records/recordWords";
import { ConfirmDialog } from "../kit/ConfirmDialog";
import { useAutoLocations } from "./autoLocation";
import { locateButtonText, unmappedPlaces, useBulkLocate } from "./bulkLocate";
import { PlaceEditor } from "./PlaceEditor";
import { PlaceList } from "./PlaceList";
import type { PlaceMerge } from "./PlaceMergeTools";
import { jurisdictionView, placeHierarchy, placeMatches, placeOfParts } from "./placeTree";
import "../map/map.css";
import "./places.css";
import { formatCount } from "../kit/counts";

const ResolvePlacesDialog = lazy(() => import("../map/ResolvePlacesDialog").then((module) => ({ default: module.ResolvePlacesDialog })));

export interface PlacesWorkspaceProps {
  initialId?: number | null;
  revision: number;
  onChanged?: () => void;
  onPerson: (id: number) => void;
}

const PLACE_LIMIT = 10_000;

export function PlacesWorkspace({ initialId = null, revision, onChanged, onPerson }: PlacesWorkspaceProps) {
  const modern = useIsModernInterface();
  useAutoLocations();
  const [selectedId, setSelectedId] = useState<number | null>(initialId);
  const [jurisdiction, setJurisdiction] = useState<string[] | null>(null);
  const [search, setSearch] = useState("");
  const [flat, setFlat] = useState(false);
  const [newName, setNewName] = useState("");
  const [dialog, setDialog] = useState<"delete" | "resolve" | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const list = useCommandQuery<PlaceRecord[]>("list_places", { limit: PLACE_LIMIT }, revision);
  const merges = useCommandQuery<PlaceMerge[]>("place_merges", {}, revision);
  const action = useCommandAction();

  const changed = () => {
    list.refresh();
    merges.refresh();
    onChanged?.();
  };
  const bulk = useBulkLocate(changed);

  const places = useMemo(() => list.data ?? [], [list.data]);
  const found = useMemo(() => places.filter((place) => placeMatches(place, search)), [places, search]);
  const sorted = useMemo(() => [...found].sort((a, b) => a.name.localeCompare(b.name)), [found]);
  const root = useMemo(() => placeHierarchy(found), [found]);
  const selected = places.find((place) => place.id === selectedId) ?? null;
  const shown = jurisdiction ? jurisdictionView(jurisdiction) : (selected ?? (list.data !== null || selectedId === null ? (places[0] ?? null) : null));
  const realShown = shown && shown.id > 0 ? shown : null;
  const usage = useCommandQuery<UsageRow[]>("place_usage", { id: realShown?.id ?? -1 }, revision);
  const unmapped = unmappedPlaces(places);
  const pageElement = useRef<HTMLElement>(null);
  const shownKey = shown ? `${shown.id}:${shown.name}` : "";

  // Another place starts at the top of its page.
  useEffect(() => {
    pageElement.current?.scrollTo?.({ top: 0 });
  }, [shownKey]);

  const select = (id: number) => {
    setJurisdiction(null);
    setSelectedId(id);
  };
  const chooseJurisdiction = (parts: string[]) => {
    const record = placeOfParts(places, parts);
    if (record) select(record.id);
    else setJurisdiction(parts);
  };
  const addPlace = async () => {
    const name = newName.trim();
    if (name === "") return;
    const id = await action.run(() => createPlace({ name }));
    if (id === undefined) return;
    setNewName("");
    select(id);
    changed();
  };

  const inUse = usage.data === null || usage.data.length > 0;
  const deleteButton = (
    <button
      type="button"
      disabled={!realShown || usage.data === null || inUse}
      title={realShown && usage.data && usage.data.length > 0 ? "Place is in use; merge its facts before deleting" : "Delete unused place"}
      onClick={() => setDialog("delete")}
    >
      Delete place
    </button>
  );
  const resolveButton = (
    <button type="button" title="Review offline proposals for every place name" onClick={() => setDialog("resolve")}>
      Resolve All Place Names…
    </button>
  );
  const locateTool = bulk.progress ? (
    <p className="places-locate" role="status">
      {`Locating ${formatCount(bulk.progress.position)} of ${formatCount(bulk.progress.total)}…`}{" "}
      <button type="button" onClick={bulk.stop}>
        Stop
      </button>
    </p>
  ) : (
    unmapped.length > 0 && (
      <button type="button" className="places-locate" onClick={() => bulk.start(unmapped, places)}>
        {locateButtonText(unmapped.length)}
      </button>
    )
  );
  const addForm = (
    <form
      className="places-add"
      onSubmit={(event) => {
        event.preventDefault();
        void addPlace();
      }}
    >
      <PlaceField ariaLabel="New place" quiet value={newName} onChange={setNewName} placeholder={modern ? "Town, County, Country" : "City, County, State, Country"} />
      <button type="submit" disabled={newName.trim() === "" || action.busy}>
        Add place
      </button>
    </form>
  );
  const findField = (
    <label className="field">
      <span className="field-label">Find place</span>
      <input type="search" placeholder="Find a place or other name" value={search} onChange={(event) => setSearch(event.target.value)} />
    </label>
  );
  const listBody =
    list.data === null ? (
      <p className="hint">Loading places…</p>
    ) : places.length === 0 ? (
      modern ? (
        <p>
          No places yet.{" "}
          <button type="button" className="link" onClick={() => document.querySelector<HTMLInputElement>(".places-add input")?.focus()}>
            Add a place
          </button>
        </p>
      ) : (
        <EmptyState title="No places yet">Add a place here or enter one while editing a fact.</EmptyState>
      )
    ) : found.length === 0 ? (
      <p className="hint">{modern ? `No places match “${search.trim()}”.` : "No places match your search."}</p>
    ) : (
      <PlaceList
        root={root}
        flat={sorted}
        showFlat={flat}
        modern={modern}
        selectedId={jurisdiction ? null : (shown?.id ?? null)}
        jurisdictionKey={jurisdiction ? `/${[...jurisdiction].reverse().map((part) => part.toLowerCase()).join("/")}` : null}
        onSelect={select}
        onJurisdiction={chooseJurisdiction}
      />
    );

  const page = shown ? (
    <PlaceEditor
      key={JSON.stringify(shown)}
      place={shown}
      jurisdiction={shown.id < 0}
      places={places}
      merges={merges.data ?? []}
      modern={modern}
      revision={revision}
      action={action}
      onChanged={changed}
      onSelect={select}
      onJurisdiction={chooseJurisdiction}
      onPerson={onPerson}
      actions={modern ? deleteButton : undefined}
    />
  ) : (
    list.data !== null &&
    !modern && (
      <>
        <Card title="Map">
          <PlacesMap places={places} selectedId={null} onSelect={select} />
        </Card>
        <EmptyState title="Place details and usage">Choose or add a place to edit its historical names, coordinates, and linked facts.</EmptyState>
      </>
    )
  );

  const summary = (bulk.summary || notice) && (
    <p className="places-summary" role="status">
      {[bulk.summary, notice].filter(Boolean).join(" ")}
    </p>
  );

  return (
    <div className={modern ? "ws ws-places m-lib" : "ws ws-places classic"}>
      <ErrorBanner error={list.error ?? merges.error ?? usage.error ?? action.error} onDismiss={action.error ? action.clearError : undefined} />
      {!modern && (
        <header className="places-title">
          <div>
            <h1>Places</h1>
            <p>Geographic research</p>
          </div>
          {resolveButton}
          {deleteButton}
        </header>
      )}
      <div className="places-columns">
        <nav className="places-index" aria-label="Places list">
          {modern ? (
            <>
              {findField}
              <div className="places-show" role="radiogroup" aria-label="Show">
                <span>Show</span>
                <label title="Group places by entered jurisdiction">
                  <input type="radio" checked={!flat} onChange={() => setFlat(false)} />
                  Hierarchy
                </label>
                <label title="Every place record in one alphabetical list">
                  <input type="radio" checked={flat} onChange={() => setFlat(true)} />
                  Flat list
                </label>
              </div>
              <div className="places-tools">
                {locateTool}
                {resolveButton}
              </div>
              {summary}
              {listBody}
              {addForm}
            </>
          ) : (
            <Card title={`Places: ${formatCount(places.length)}`}>
              {findField}
              <label>
                <input type="checkbox" checked={flat} onChange={(event) => setFlat(event.target.checked)} />
                Flat list
              </label>
              <p className="hint">Hierarchy uses entered jurisdictions, from country to locality; it does not verify them.</p>
              {addForm}
              {locateTool}
              {summary}
              {listBody}
            </Card>
          )}
        </nav>
        <main ref={pageElement} className="places-page">
          {page}
        </main>
      </div>
      {dialog === "delete" && realShown && (
        <ConfirmDialog
          title="Delete unused place"
          text={`Delete ${realShown.name}? Undo restores this record.`}
          onClose={() => setDialog(null)}
          onYes={() => {
            const doomed = realShown.id;
            setDialog(null);
            setSelectedId(null);
            void action.run(() => deletePlace({ id: doomed })).then((done) => done !== undefined && changed());
          }}
        />
      )}
      {dialog === "resolve" && (
        <Suspense fallback={null}>
          <ResolvePlacesDialog
            revision={revision}
            onClose={() => setDialog(null)}
            onDone={(text) => {
              setNotice(text);
              changed();
            }}
          />
        </Suspense>
      )}
    </div>
  );
}

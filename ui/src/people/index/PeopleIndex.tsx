// The People index: the searchable, sortable name list of the People
// workspace with its Bookmarks and History sections. The Index section is
// virtualised: it draws the rows in its window only and loads the pages of
// `list_persons` those rows fall in, so a tree of a hundred thousand persons
// scrolls as lightly as a small one. With married names or AKA entries
// shown, the rows follow their labels instead: the whole list is gathered
// with its name parts and ordered here, the back end's pages standing in
// until it is held.
import { useCallback, useEffect, useEffectEvent, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { invoke } from "../../api/bridge";
import { backgroundReadsMayRun, useBackgroundReadsHeld } from "../../api/backgroundReads";
import { errorText } from "../../api/errorText";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Icon } from "../../kit/Icon";
import { MenuButton } from "../../kit/MenuButton";
import { useRemPixels } from "../../kit/useRemPixels";
import { useIsModernInterface } from "../../kit/interface";
import { usePreference } from "../../prefs/hooks";
import type { IndexIdFilter, PersonRef, PersonSummary } from "../../persons/personTypes";
import { ColorDots, type ColourMarkMap } from "../workspace/colourMarks";
import { formatDate } from "../../kit/dates";
import { namePartsOf } from "../../persons/nameParts";
import { rowYears, tooltipText, type NameIndexParts, type NameOptions, type PersonTip } from "../../persons/indexLabels";
import { keyedRow, labelSortedRows, ownLabel, selectedRow, sortsByLabel, steppedRow, type ChosenRow, type IndexRow } from "./indexRows";
import {
  consecutiveRuns,
  INDEX_FILL_DELAY_MS,
  INDEX_FILL_LIMIT,
  INDEX_FILL_RUN,
  INDEX_OVERSCAN,
  INDEX_PAGE_SIZE,
  INDEX_ROW_REM,
  listLength,
  nextFillRun,
  pagesOf,
  rowWindow,
} from "./indexWindow";

type IndexSection = "index" | "bookmarks" | "history";
type IndexSort = "family" | "given";

export interface IndexView {
  section: IndexSection;
  query: string;
  sort: IndexSort;
}

export const DEFAULT_INDEX_VIEW: IndexView = { section: "index", query: "", sort: "family" };

export interface PeopleIndexProps {
  /** The tree's person count, or null when not known. */
  personCount: number | null;
  /** The applied person filter; absent or null lists the whole tree. */
  filter?: IndexIdFilter | null;
  selectedId: number | null;
  revision: number;
  homeId: number | null;
  colorMarks: ColourMarkMap;
  bookmarks: readonly PersonRef[];
  history: readonly PersonRef[];
  onSelect: (id: number) => void;
  /** Opens the person, as Enter on a row asks. */
  onOpen?: (id: number) => void;
  onDuplicates: () => void;
  view: IndexView;
  onViewChange: (view: IndexView) => void;
  headAction?: ReactNode;
  /** The list's height before the page has laid it out. */
  initialHeight?: number;
}

const QUERY_DELAY_MS = 140;
const FIND_STEPS: Readonly<Record<string, -1 | 0 | 1>> = { Enter: 0, ArrowDown: 1, ArrowUp: -1 };
const SEARCH_LIMIT = 500;

interface SearchAnswer {
  people?: PersonSummary[];
}

/** The query text applied 140 ms after the last keystroke; an emptied query at once. */
function useSettledQuery(query: string): string {
  const [settled, setSettled] = useState(query);
  useEffect(() => {
    if (query.trim() === "") {
      setSettled("");
      return;
    }
    const timer = setTimeout(() => setSettled(query.trim()), QUERY_DELAY_MS);
    return () => clearTimeout(timer);
  }, [query]);
  return settled;
}

function useNameOptions(familyFirst: boolean): { options: NameOptions; akaEntries: boolean; needsParts: boolean } {
  const [uppercaseSurnames] = usePreference("names.uppercaseSurnames");
  const [useTitles] = usePreference("names.useTitles");
  const [marriedNames] = usePreference("names.marriedNameForFemales");
  const [akaAfterMiddle] = usePreference("names.akaAfterMiddle");
  const [akaEntries] = usePreference("names.akaAsEntry");
  const options = useMemo(
    () => ({ familyFirst, uppercaseSurnames, useTitles, marriedNames, akaAfterMiddle }),
    [familyFirst, uppercaseSurnames, useTitles, marriedNames, akaAfterMiddle],
  );
  // The family sort names the surname first, and only the name's parts know
  // which word that is ("Gerald Rudolph Ford Jr", "George III Hanover King of England").
  return { options, akaEntries, needsParts: familyFirst || uppercaseSurnames || useTitles || marriedNames || akaAfterMiddle || akaEntries };
}

/** Tooltips of persons, asked once per person and revision. */
function useTooltips(revision: number): { tipOf: (id: number) => string | undefined; load: (id: number) => void } {
  const [tips, setTips] = useState<{ revision: number; texts: Map<number, string> }>({ revision, texts: new Map() });
  const asked = useRef(new Set<string>());
  const load = useCallback(
    (id: number) => {
      const key = `${revision}:${id}`;
      if (asked.current.has(key)) return;
      asked.current.add(key);
      invoke("person_tooltip", { personId: id }).then(
        (tip) =>
          setTips((previous) => {
            const texts = previous.revision === revision ? new Map(previous.texts) : new Map<number, string>();
            texts.set(id, tooltipText(tip as PersonTip, formatDate));
            return { revision, texts };
          }),
        // A failed tooltip may be asked again.
        () => asked.current.delete(key),
      );
    },
    [revision],
  );
  const tipOf = (id: number) => (tips.revision === revision ? tips.texts.get(id) : undefined);
  return { tipOf, load };
}

export function PeopleIndex(props: PeopleIndexProps) {
  const { view, onViewChange, revision } = props;
  const modern = useIsModernInterface();
  const [showYears, setShowYears] = useState(true);
  const [searchFacts, setSearchFacts] = useState(false);
  const query = useSettledQuery(view.query);
  const { options, akaEntries, needsParts } = useNameOptions(view.sort === "family");
  const tooltips = useTooltips(revision);
  const rowHeight = useRemPixels(INDEX_ROW_REM);

  const navigator = useRef<IndexNavigator | null>(null);
  const setView = (change: Partial<IndexView>) => onViewChange({ ...view, ...change });
  const menu = (
    <MenuButton
      label={modern ? <Icon name="more" /> : "▾"}
      ariaLabel="Name index options"
      title="Name index options"
      items={[
        { label: "Show birth year in index", checked: showYears, run: () => setShowYears(!showYears) },
        { label: "Find in notes and facts too", checked: searchFacts, run: () => setSearchFacts(!searchFacts) },
        "separator",
        { label: "Find Duplicate People…", run: props.onDuplicates },
      ]}
    />
  );

  const sortField = (
    <label className="index-sort" title="Sort the index">
      {modern ? "Sort" : "Sort:"}{" "}
      <select value={view.sort} onChange={(event) => setView({ sort: event.target.value as IndexSort })}>
        <option value="family">Family, Given Name</option>
        <option value="given">Given Family Name</option>
      </select>
    </label>
  );

  const rowParts = { ...props, modern, showYears, tooltips, rowHeight };
  const indexCount = props.filter ? (props.filter.ids?.length ?? 0) : props.personCount;
  const sections: { id: IndexSection; label: string; count: number | null }[] = [
    { id: "index", label: "Index", count: indexCount },
    { id: "bookmarks", label: "Bookmarks", count: props.bookmarks.length },
    { id: "history", label: "History", count: props.history.length },
  ];

  return (
    <div className="people-index">
      <div className="people-index-head">
        {props.headAction}
        {modern ? (
          <h2 aria-label={`${COUNTS.format(indexCount ?? 0)} ${indexCount === 1 ? "person" : "people"}`}>
            People <span className="count">{indexCount == null ? "" : COUNTS.format(indexCount)}</span>
          </h2>
        ) : (
          <h2>{`${sections.find((entry) => entry.id === view.section)!.label}: ${COUNTS.format(sectionCount(view.section, props))}`}</h2>
        )}
        {menu}
      </div>
      <div className="people-index-find">
        {!modern && <span>Find:</span>}
        <input
          type="search"
          placeholder={modern ? "Find a person" : "Search person"}
          aria-label="Find person"
          value={view.query}
          onChange={(event) =>
            setView({ query: event.target.value, section: modern && view.section !== "index" ? "index" : view.section })
          }
          onKeyDown={(event) => {
            // Enter takes the first match, the arrows the next and previous, as in every find box.
            const by = FIND_STEPS[event.key];
            if (by === undefined) return;
            event.preventDefault();
            navigator.current?.step(by);
          }}
        />
        {!modern && (
          <>
            <button type="button" aria-label="Find previous" title="Find previous" onClick={() => navigator.current?.step(-1)}>
              ‹
            </button>
            <button type="button" aria-label="Find next" title="Find next" onClick={() => navigator.current?.step(1)}>
              ›
            </button>
          </>
        )}
        {sortField}
      </div>
      {modern && <SectionTabs sections={sections} current={view.section} onChange={(section) => setView({ section })} />}
      {view.section === "index" ? (
        <IndexList {...rowParts} navigator={navigator} query={query} sort={view.sort} searchFacts={searchFacts} options={options} akaEntries={akaEntries} needsParts={needsParts} />
      ) : (
        <RefList
          entries={view.section === "bookmarks" ? props.bookmarks : props.history}
          empty={
            view.section === "history"
              ? "People you visit in this session are listed here."
              : modern
                ? "No bookmarks yet. Add one from a person’s More menu."
                : "No bookmarks yet. Use the person options menu in the editor to add one."
          }
          {...rowParts}
        />
      )}
      {!modern && <SectionTabs sections={sections} current={view.section} onChange={(section) => setView({ section })} />}
    </div>
  );
}

// Counts in the user's number format: 4,683.
const COUNTS = new Intl.NumberFormat();

function sectionCount(section: IndexSection, props: PeopleIndexProps): number {
  if (section === "bookmarks") return props.bookmarks.length;
  if (section === "history") return props.history.length;
  return (props.filter ? props.filter.ids?.length : props.personCount) ?? 0;
}

// A short key that changes whenever the filter's ids do, so the list reloads
// its pages for a new filter without holding the id list in its key.
function filterKey(filter: IndexIdFilter | null | undefined): string {
  if (!filter) return "all";
  if (!filter.ids) return "pending";
  let hash = 0x811c9dc5;
  for (const id of filter.ids) hash = Math.imul(hash ^ id, 0x01000193) >>> 0;
  return `${filter.ids.length}:${hash.toString(16)}`;
}

function SectionTabs(props: {
  sections: { id: IndexSection; label: string }[];
  current: IndexSection;
  onChange: (section: IndexSection) => void;
}) {
  return (
    <div className="index-sections" role="group" aria-label="Index sections">
      {props.sections.map((section) => (
        <button key={section.id} type="button" aria-pressed={props.current === section.id} onClick={() => props.onChange(section.id)}>
          {section.label}
        </button>
      ))}
    </div>
  );
}

interface RowContext extends PeopleIndexProps {
  modern: boolean;
  showYears: boolean;
  tooltips: ReturnType<typeof useTooltips>;
  /** A row's height in pixels, grown with the text size. */
  rowHeight: number;
}

function PersonRow(props: {
  context: RowContext;
  id: number;
  label: string;
  birth?: string | null;
  death?: string | null;
  dots: boolean;
  top?: number;
  /** Whether this row shows the selection; by default every row of the selected person does. */
  selected?: boolean;
  /** What a click does besides selecting the person. */
  onPick?: () => void;
  /** The element id the list names as its active row. */
  rowId?: string;
}) {
  const { context, id } = props;
  const selected = props.selected ?? context.selectedId === id;
  const colors = props.dots ? (context.colorMarks.get(id) ?? []).map((mark) => mark.color) : [];
  const years = context.showYears ? rowYears(props.birth, props.death, context.modern) : "";
  const shortTitle = [props.label, years].filter(Boolean).join(" ");
  return (
    <div
      id={props.rowId}
      role="option"
      aria-selected={selected}
      className={selected ? "index-row selected" : "index-row"}
      title={context.tooltips.tipOf(id) ?? shortTitle}
      style={props.top === undefined ? undefined : { position: "absolute", top: props.top, height: context.rowHeight, left: 0, right: 0 }}
      onClick={() => {
        props.onPick?.();
        context.onSelect(id);
      }}
      onMouseEnter={() => context.tooltips.load(id)}
    >
      <span className="index-name">{props.label}</span>
      {context.homeId === id && (context.modern ? <span aria-label="Home person" className="home-mark"><Icon name="home" /></span> : <span className="home-mark">⌂</span>)}
      <ColorDots colors={colors} />
      {years && <span className="index-years">{years}</span>}
    </div>
  );
}

function RefList(props: RowContext & { entries: readonly PersonRef[]; empty: string }) {
  if (props.entries.length === 0) return <p className="index-empty">{props.empty}</p>;
  const active = props.entries.findIndex((entry) => entry.id === props.selectedId);
  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    const list = event.currentTarget;
    const goTo = (index: number) => {
      props.onSelect(props.entries[index]!.id);
      list.children[index]?.scrollIntoView({ block: "nearest" });
    };
    listKey(event, active, props.entries.length, props.rowHeight, goTo, () => active >= 0 && props.onOpen?.(props.selectedId!));
  };
  return (
    <div className="index-list" role="listbox" aria-label="People" tabIndex={0} aria-activedescendant={active >= 0 ? refRowId(active) : undefined} onKeyDown={onKeyDown}>
      {props.entries.map((entry, index) => (
        <PersonRow key={entry.id} context={props} id={entry.id} label={entry.name || "(unnamed)"} dots={false} rowId={refRowId(index)} />
      ))}
    </div>
  );
}

const refRowId = (index: number) => `people-ref-row-${index}`;
const indexRowId = (index: number) => `people-index-row-${index}`;

/**
 * The keys of a person list: the arrows, Home, End and the page keys move
 * to a row, Enter opens the active row's person.
 */
function listKey(event: React.KeyboardEvent<HTMLDivElement>, from: number, count: number, rowHeight: number, goTo: (index: number) => void, open: () => void) {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.key === "Enter") {
    event.preventDefault();
    open();
    return;
  }
  const pageRows = Math.max(1, Math.floor(event.currentTarget.clientHeight / rowHeight) - 1);
  const target = keyedRow(event.key, from, count, pageRows);
  if (target === null) return;
  event.preventDefault();
  goTo(target);
}

/** Moves the selection through the loaded rows: 0 the first, 1 the next, -1 the previous, with wrap-around. */
interface IndexNavigator {
  step: (by: -1 | 0 | 1) => void;
}

interface Pages {
  key: string;
  rows: Map<number, PersonSummary[]>;
}

/** Every person of a list with their name parts, held once the last of them came. */
interface WholeList {
  key: string;
  persons: PersonSummary[];
  parts: Map<number, NameIndexParts>;
}

// Persons asked for in one call while a whole list is gathered.
const WHOLE_LIST_RUN = INDEX_FILL_RUN * INDEX_PAGE_SIZE;

function IndexList(
  props: RowContext & {
    navigator: React.RefObject<IndexNavigator | null>;
    query: string;
    sort: IndexSort;
    searchFacts: boolean;
    options: NameOptions;
    akaEntries: boolean;
    needsParts: boolean;
  },
) {
  const { query, sort, revision, needsParts, options, akaEntries } = props;
  const bySearch = props.searchFacts && query !== "";
  const filterIds = props.filter ? props.filter.ids : null;
  const filterPending = Boolean(props.filter && !props.filter.ids);
  const filtered = useMemo(() => (filterIds ? new Set(filterIds) : null), [filterIds]);
  const byLabel = sortsByLabel(options, akaEntries);
  // The list's own key; a new tree revision reloads the pages in view but
  // keeps the old rows on show until their new answers are in.
  const key = JSON.stringify([query, sort, bySearch, needsParts, filterKey(props.filter)]);
  const [pages, setPages] = useState<Pages>({ key, rows: new Map() });
  // The name parts of every person asked so far, kept apart from the pages
  // and only ever added to: copying them on each answer would cost the
  // background fill a copy of the whole tree's parts per run.
  const parts = useRef(new Map<number, NameIndexParts>());
  const [whole, setWhole] = useState<WholeList | null>(null);
  const [chosen, setChosen] = useState<ChosenRow | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [scroll, setScroll] = useState({ top: 0, height: props.initialHeight ?? 520 });
  const list = useRef<HTMLDivElement>(null);
  const asked = useRef(new Set<string>());
  const askedFor = useRef(key);
  const shownKey = useRef(key);
  shownKey.current = key;

  const knownCount = filterPending ? 0 : bySearch ? null : query === "" ? (filterIds ? filterIds.length : props.personCount) : null;
  // Ordered by label, the rows come from the whole list once it is held
  // (an older revision's stays on show while the new one is gathered);
  // until then the back end's pages are shown in its own order.
  const shownWhole = byLabel && whole?.key === key ? whole : null;
  const sortedRows = useMemo(
    () => (shownWhole ? labelSortedRows(shownWhole.persons, (id) => shownWhole.parts.get(id), options, akaEntries) : null),
    [shownWhole, options, akaEntries],
  );
  const current = pages.key === key ? pages.rows : new Map<number, PersonSummary[]>();
  const total = sortedRows ? sortedRows.length : listLength(knownCount, current);
  const { rowHeight } = props;
  const window = rowWindow(scroll.top, scroll.height, total, rowHeight);
  const wanted = sortedRows ? [] : pagesOf(window);
  // Without a known count the list grows a page at a time as its end comes into view.
  const lastPage = Math.floor(Math.max(0, total - 1) / INDEX_PAGE_SIZE);
  if (!sortedRows && knownCount === null && !bySearch && window.end + INDEX_OVERSCAN >= total && current.get(lastPage)?.length === INDEX_PAGE_SIZE)
    wanted.push(lastPage + 1);
  const wantedText = wanted.join(",");

  const fetchPersons = (offset: number, limit: number): Promise<PersonSummary[]> =>
    bySearch
      ? invoke("search", { query, limit: SEARCH_LIMIT }).then((answer) =>
          ((answer as SearchAnswer).people ?? []).filter((person) => !filtered || filtered.has(person.id)),
        )
      : (invoke("list_persons", { query, limit, offset, sort, ids: filterIds }) as Promise<PersonSummary[]>);

  // Asks for one run of neighbouring pages and holds its rows; answers
  // whether they came. A run for the background fill waits, at each step,
  // while background reads are held back.
  const loadRun = (run: readonly number[], background = false): Promise<boolean> =>
    fetchPersons(run[0]! * INDEX_PAGE_SIZE, run.length * INDEX_PAGE_SIZE).then(
      async (rows) => {
        if (needsParts && rows.length > 0) {
          if (background) await backgroundReadsMayRun();
          const answer = await namePartsOf(rows.map((row) => row.id));
          for (const entry of answer) parts.current.set(entry.id, entry);
        }
        if (background) await backgroundReadsMayRun();
        setPages((previous) => {
          // An answer for a list no longer shown is dropped: it would take the place of the current one.
          if (key !== shownKey.current) return previous;
          const rowsByPage = new Map(previous.key === key ? previous.rows : []);
          // A search answers in one list however long; pages split the rest.
          if (bySearch) rowsByPage.set(0, rows);
          else run.forEach((page, index) => rowsByPage.set(page, rows.slice(index * INDEX_PAGE_SIZE, (index + 1) * INDEX_PAGE_SIZE)));
          return { key, rows: rowsByPage };
        });
        return true;
      },
      (failure: unknown) => {
        setError(errorText(failure));
        return false;
      },
    );

  useEffect(() => {
    setError(null);
    // Only the shown list's rows are held, so pages asked for a list that
    // was left are asked again when it is shown again.
    if (askedFor.current !== key) {
      asked.current.clear();
      askedFor.current = key;
    }
    const due = wantedText
      .split(",")
      .filter(Boolean)
      .map(Number)
      .filter((page) => !filterPending && !asked.current.has(`${key}#${revision}#${page}`) && !(bySearch && page > 0));
    // Neighbouring pages come in one request: a deep offset costs the back
    // end a walk to it, and one walk serves both pages.
    for (const run of consecutiveRuns(due)) {
      const askKeys = run.map((page) => `${key}#${revision}#${page}`);
      for (const askKey of askKeys) asked.current.add(askKey);
      void loadRun(run).then((came) => {
        if (!came) for (const askKey of askKeys) asked.current.delete(askKey);
      });
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The filter's ids are part of the key; the pages follow the key.
  }, [key, revision, wantedText, query, sort, bySearch, needsParts]);

  // Ordered by label, the order of any row depends on every person's label,
  // so the whole list and all its name parts are gathered for each revision.
  // A list too long to hold stays in the back end's order.
  useEffect(() => {
    if (!byLabel || filterPending || (knownCount !== null && knownCount > INDEX_FILL_LIMIT)) return;
    let gone = false;
    void (async () => {
      const persons: PersonSummary[] = [];
      for (;;) {
        await backgroundReadsMayRun();
        if (gone) return;
        const rows = await fetchPersons(persons.length, WHOLE_LIST_RUN);
        for (const person of rows) persons.push(person);
        if (bySearch || rows.length < WHOLE_LIST_RUN) break;
        if (persons.length > INDEX_FILL_LIMIT || gone) return;
      }
      await backgroundReadsMayRun();
      if (gone) return;
      const answer = await namePartsOf(persons.map((person) => person.id));
      if (gone) return;
      setWhole({ key, persons, parts: new Map(answer.map((entry) => [entry.id, entry])) });
    })().catch((failure: unknown) => {
      if (!gone) setError(errorText(failure));
    });
    return () => {
      gone = true;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The filter's ids are part of the key.
  }, [byLabel, key, revision, filterPending, knownCount]);

  // Once the view is still and its pages are held, the rest of a list of
  // known length comes in the background, a run at a time, nearest first;
  // pages held from an earlier revision stay as they are until they are in
  // view again. A scroll, a new answer or background reads held back and let
  // go again restart the wait. A list ordered by label gathers itself whole
  // instead.
  const heldPages = current.size;
  const viewHeld = wanted.every((page) => current.has(page));
  const filling = useRef(new Set<string>());
  const readsHeld = useBackgroundReadsHeld();
  useEffect(() => {
    if (readsHeld || byLabel || knownCount === null || knownCount > INDEX_FILL_LIMIT || bySearch || filterPending || !viewHeld) return;
    const run = nextFillRun(knownCount, (page) => current.has(page) || filling.current.has(`${key}#${page}`), wanted.at(-1) ?? 0);
    if (run.length === 0) return;
    const timer = setTimeout(() => {
      const fillKeys = run.map((page) => `${key}#${page}`);
      // Asked for this revision: a filled page coming into view is not asked again.
      const askKeys = run.map((page) => `${key}#${revision}#${page}`);
      for (const fillKey of fillKeys) filling.current.add(fillKey);
      for (const askKey of askKeys) asked.current.add(askKey);
      void loadRun(run, true).then((came) => {
        fillKeys.forEach((fillKey) => filling.current.delete(fillKey));
        if (!came) askKeys.forEach((askKey) => asked.current.delete(askKey));
      });
    }, INDEX_FILL_DELAY_MS);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The held pages stand for `current`, the window for `wanted`.
  }, [key, revision, knownCount, bySearch, viewHeld, heldPages, wantedText, byLabel, readsHeld]);

  useEffect(() => {
    list.current?.scrollTo?.({ top: 0 });
    setScroll((previous) => ({ ...previous, top: 0 }));
  }, [query, sort]);

  // The window follows the list's own height once the page has laid it out.
  useLayoutEffect(() => {
    const element = list.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (element.clientHeight > 0) setScroll({ top: element.scrollTop, height: element.clientHeight });
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const onScroll = () => {
    const element = list.current;
    if (element) setScroll({ top: element.scrollTop, height: element.clientHeight || scroll.height });
  };

  const pagedRow = (index: number): IndexRow | undefined => {
    const person = current.get(Math.floor(index / INDEX_PAGE_SIZE))?.[index % INDEX_PAGE_SIZE];
    return person && { person, label: ownLabel(person, needsParts ? parts.current.get(person.id) : undefined, options), aka: false };
  };
  const highlighted = useMemo(() => (sortedRows ? selectedRow(sortedRows, chosen, props.selectedId) : -1), [sortedRows, chosen, props.selectedId]);

  useImperativeHandle(props.navigator, () => ({
    step: (by) => {
      if (sortedRows) {
        const next = steppedRow(sortedRows.length, highlighted, by);
        if (next < 0) return;
        const id = sortedRows[next]!.person.id;
        setChosen({ index: next, id });
        props.onSelect(id);
        return;
      }
      const loadedRows = [...current.entries()].sort(([a], [b]) => a - b).flatMap(([, rows]) => rows);
      const next = steppedRow(loadedRows.length, loadedRows.findIndex((row) => row.id === props.selectedId), by);
      if (next >= 0) props.onSelect(loadedRows[next]!.id);
    },
  }));
  // The row the keyboard moves to; one not loaded yet is selected once its page has come.
  const rowAt = (index: number): IndexRow | undefined => (sortedRows ? sortedRows[index] : pagedRow(index));
  const [pendingRow, setPendingRow] = useState<{ key: string; index: number } | null>(null);
  const choose = (index: number, row: IndexRow) => {
    if (sortedRows) setChosen({ index, id: row.person.id });
    props.onSelect(row.person.id);
  };
  const pendingIndex = pendingRow?.key === key ? pendingRow.index : null;
  const pendingPerson = pendingIndex === null ? undefined : rowAt(pendingIndex);
  const chooseLoaded = useEffectEvent(() => {
    if (pendingIndex === null || !pendingPerson) return;
    setPendingRow(null);
    choose(pendingIndex, pendingPerson);
  });
  useEffect(() => chooseLoaded(), [pendingIndex, pendingPerson?.person.id]);
  const activeIndex = (): number => {
    if (sortedRows) return highlighted;
    if (props.selectedId === null) return -1;
    for (const [page, rows] of current) {
      const at = rows.findIndex((row) => row.id === props.selectedId);
      if (at >= 0) return page * INDEX_PAGE_SIZE + at;
    }
    return -1;
  };
  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    const element = event.currentTarget;
    const goTo = (index: number) => {
      const top = index * rowHeight;
      if (top < element.scrollTop) element.scrollTop = top;
      else if (top + rowHeight > element.scrollTop + element.clientHeight) element.scrollTop = top + rowHeight - element.clientHeight;
      const row = rowAt(index);
      if (row) {
        setPendingRow(null);
        choose(index, row);
      } else setPendingRow({ key, index });
    };
    listKey(event, pendingIndex ?? activeIndex(), total, rowHeight, goTo, () => props.selectedId !== null && props.onOpen?.(props.selectedId));
  };

  const listed = sortedRows !== null || current.has(0);
  const loadingFirst = !filterPending && !listed && !error;
  let message: string | null = null;
  if (loadingFirst) message = "Loading people…";
  else if (props.filter && !query && total === 0) message = filterPending ? null : "No one in this tree matches the filter.";
  else if (listed && total === 0)
    message = query ? (props.modern ? `No one matches “${query}”.` : null) : props.modern ? "This tree has no people yet." : "This tree has no people yet. Enter the first person, or import a file with File → Import.";

  const rows: ReactNode[] = [];
  let activeRowId: string | undefined;
  for (let index = window.first; index < window.end; index += 1) {
    const row = rowAt(index);
    const top = index * rowHeight;
    const selected = row && (sortedRows ? index === highlighted : row.person.id === props.selectedId);
    if (selected && activeRowId === undefined) activeRowId = indexRowId(index);
    rows.push(
      row ? (
        <PersonRow
          key={index}
          context={props}
          id={row.person.id}
          label={row.label}
          birth={row.person.birth}
          death={row.person.death}
          dots
          top={top}
          rowId={indexRowId(index)}
          selected={sortedRows ? index === highlighted : undefined}
          onPick={sortedRows ? () => setChosen({ index, id: row.person.id }) : undefined}
        />
      ) : (
        <div key={index} className="index-row pending" aria-hidden style={{ position: "absolute", top, height: rowHeight, left: 0, right: 0 }} />
      ),
    );
  }

  return (
    <>
      <ErrorBanner error={error} onDismiss={() => setError(null)} />
      {message && <p className="index-empty">{message}</p>}
      <div
        ref={list}
        className="index-list"
        role="listbox"
        aria-label="People"
        tabIndex={0}
        aria-activedescendant={activeRowId}
        onKeyDown={onKeyDown}
        onScroll={onScroll}
        style={{ overflowY: "auto", position: "relative" }}
      >
        <div className="index-rows" style={{ position: "relative", height: total * rowHeight }}>
          {rows}
        </div>
      </div>
    </>
  );
}

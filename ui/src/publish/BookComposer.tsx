// The Detail view of "Book Composer": the composed book's PDF preview on
// the left, the book's items and options on the right, with Print, Save PDF
// and Save Book. The tree is loaded with the parts the book's items need
// (again when they change, and on "Retry book"); the book is composed 180 ms
// after each edit, a newer composition cancelling the one it replaces.
import { memo, useCallback, useEffect, useMemo, useState } from "react";
import { listTasks, reportSupplement, uiSettingGet, uiSettingSet } from "../api/commands";
import { backendAvailable } from "../api/bridge";
import { errorText } from "../api/errorText";
import { exportFile } from "../exporting/exportProtocol";
import { safeFileName } from "../exporting/fileNames";
import { trackUiEvent } from "../errors/usage";
import { useIsModernInterface } from "../kit/interface";
import { OptionGroup } from "../kit/OptionGroup";
import { usePreference } from "../prefs/hooks";
import { PdfPreview } from "../pdf/preview/PdfPreview";
import { BUILD_CANCELLED } from "../pdf/pdfBuilder";
import { loadReportData } from "../pdf/reportData";
import { releasePictureSlot } from "../pdf/reportPdf";
import { personStory } from "../reports/personStory";
import type { MediaRow, ReportData } from "../reports/reportSnapshot";
import type { SavedReport } from "../reports/savedReports";
import type { SavedChart } from "../charts/engine/savedCharts";
import { USER_INFO_SETTING } from "../prefs/userInformation";
import { isPlainObject } from "../charts/engine/chartOptions";
import type { ResearchTask } from "../records/taskView";
import {
  DEFAULT_BOOK_NAME,
  renamedBook,
  DEFAULT_DECORATION,
  DEFAULT_PREPARER,
  ITEM_LABELS,
  LIMITS,
  defaultBook,
  newBookId,
  parseSavedBooks,
  withSavedBook,
  type Book,
  type BookBorder,
  type BookItem,
  type BookPreparer,
} from "../books/book";
import { bookSupplementParts, leftOutLines, type WithheldItem } from "../books/bookPrivacy";
import { composeBook, type ComposedBook } from "../books/composeBook";
import { openBookSession, type BookSession } from "../books/bookSession";
import { isPdfFile } from "../books/mediaPages";
import type { PdfAction } from "./ReportViewer";
import { PrintProgressLine, usePdfPrinting } from "./pdfPrinting";
import { SAVED_BOOKS_SETTING } from "./savedPublications";
import { useListFilledWhenOpened } from "../kit/useListFilledWhenOpened";

export interface BookComposerProps {
  saved: Book | null;
  savedReports: readonly SavedReport[];
  savedCharts: readonly SavedChart[];
  onSavedChanged: (list: Book[]) => void;
  onPdfAction: (action: PdfAction | null) => void;
}

const COMPOSE_DELAY = 180;
const STORY_PARTS = ["factTypes", "media", "notes", "sources"];
const PAGE_FILE = /\.(png|jpe?g|gif|bmp|webp|pdf)$/i;
const PICTURE_FILE = /\.(png|jpe?g|gif|bmp|webp)$/i;
const FONT_SIZES = [6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18];

type Person = ReportData["people"][number];

const personLabel = (person: Person) => {
  const name = person.names.find((entry) => entry.preferred) ?? person.names[0];
  const text = [name?.given, name?.surname].filter(Boolean).join(" ").trim();
  return text || `(Unnamed #${person.id})`;
};

/** A list of people longer than this is filled in only once it is opened: drawing a hundred thousand options holds the window for seconds. */
const STORY_LIST_LIMIT = 5000;

// One option per person: on a large tree a hundred thousand of them, so the
// list is drawn again only when the people change, not on every edit.
const PersonOptions = memo(function PersonOptions({ people }: { people: readonly Person[] }) {
  return people.map((person) => (
    <option key={person.id} value={person.id}>
      {personLabel(person)}
    </option>
  ));
});

const sectionCount = (n: number) => `Added a story draft with ${n} ${n === 1 ? "section" : "sections"}. Edit its text below.`;

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} /> {label}
    </label>
  );
}

export function BookComposer({ saved, savedReports, savedCharts, onSavedChanged, onPdfAction }: BookComposerProps) {
  const modern = useIsModernInterface();
  const [cropPortrait] = usePreference("general.cropPortrait");
  const [openedAt] = useState(() => new Date());
  const [book, setBook] = useState<Book>(() => saved ?? defaultBook());
  const [data, setData] = useState<ReportData | null>(null);
  const [tasks, setTasks] = useState<ResearchTask[]>([]);
  const [library, setLibrary] = useState<MediaRow[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [retry, setRetry] = useState(0);
  const [composed, setComposed] = useState<ComposedBook | null>(null);
  const [composing, setComposing] = useState(false);
  const [composeError, setComposeError] = useState<string | null>(null);
  const [pages, setPages] = useState(0);
  const [status, setStatus] = useState("");
  const [saving, setSaving] = useState(false);
  const [storyPerson, setStoryPerson] = useState("");
  const [writingStory, setWritingStory] = useState(false);

  const parts = useMemo(() => bookSupplementParts(book).join(","), [book]);
  // The parts the loaded data has, for the book worker to read the same.
  const [dataParts, setDataParts] = useState("");

  useEffect(() => {
    let gone = false;
    setLoadError(null);
    Promise.all([
      loadReportData(parts === "" ? [] : parts.split(",")),
      listTasks({ target: null, showCompleted: true }) as Promise<ResearchTask[]>,
      reportSupplement({ parts: ["media"] }) as Promise<{ media?: MediaRow[] }>,
    ])
      .then(([snapshot, taskRows, media]) => {
        if (gone) return;
        setTasks(taskRows ?? []);
        setLibrary(media?.media ?? []);
        setData(snapshot);
        setDataParts(parts);
      })
      .catch((error: unknown) => !gone && setLoadError(errorText(error)));
    return () => {
      gone = true;
    };
  }, [parts, retry]);

  // The items left out come with each composition: on a large tree the people as the privacy options show them take seconds to make.
  const [withheld, setWithheld] = useState<WithheldItem[]>([]);
  // The book worker reads the tree's data as the composer loaded it and keeps what it made of it for every composition until the data changes.
  const [session, setSession] = useState<BookSession | null>(null);
  useEffect(() => {
    if (!data) return;
    const opened = openBookSession(data, tasks, dataParts === "" ? [] : dataParts.split(","));
    setSession(opened);
    return () => {
      opened.close();
      setSession(null);
    };
  }, [data, tasks, dataParts]);

  useEffect(() => {
    setComposed(null);
    setPages(0);
    setComposeError(null);
    if (!data || !session) return;
    const controller = new AbortController();
    setComposing(true);
    const timer = setTimeout(() => {
      composeBook(book, data, openedAt, tasks, { signal: controller.signal, crop: cropPortrait, session, onWithheld: (entries) => !controller.signal.aborted && setWithheld(entries) })
        .then((result) => {
          if (controller.signal.aborted) return;
          setComposed(result);
          setComposing(false);
        })
        .catch((error: unknown) => {
          if (controller.signal.aborted || errorText(error) === BUILD_CANCELLED) return;
          setComposeError(`Could not compose the book: ${errorText(error)}`);
          setComposing(false);
        });
    }, COMPOSE_DELAY);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [book, data, tasks, openedAt, cropPortrait, session]);

  useEffect(
    () => () => {
      releasePictureSlot("book");
      releasePictureSlot("book-portraits");
    },
    [],
  );

  const ready = Boolean(composed) && !composing && !saving && data !== null;

  const savePdf = useCallback(async () => {
    if (!composed || saving) return;
    setSaving(true);
    const name = `${safeFileName(composed.title)}.pdf`;
    try {
      if (!backendAvailable) {
        const link = window.document.createElement("a");
        link.href = URL.createObjectURL(new Blob([composed.bytes.slice()], { type: "application/pdf" }));
        link.download = name;
        link.click();
        setStatus("PDF downloaded.");
        return;
      }
      const path = await exportFile("pdf", name, "report_export_pdf", () => ({ bytes: composed.bytes }));
      if (path) {
        setStatus(`PDF saved to ${path}`);
        trackUiEvent({ name: "book_exported" });
      }
    } catch (error) {
      setStatus(`Could not save the PDF: ${errorText(error)}`);
    } finally {
      setSaving(false);
    }
  }, [composed, saving]);

  useEffect(() => {
    onPdfAction(ready ? { label: "Save PDF", run: () => void savePdf() } : null);
  }, [ready, savePdf, onPdfAction]);
  useEffect(() => () => onPdfAction(null), [onPdfAction]);

  const printing = usePdfPrinting(Boolean(composed) && !composing, book.options.orientation, (error) => setStatus(`Could not print: ${error}`));

  const saveBook = async () => {
    try {
      const list = withSavedBook(parseSavedBooks((await uiSettingGet({ name: SAVED_BOOKS_SETTING })) as string | null), book);
      await uiSettingSet({ name: SAVED_BOOKS_SETTING, value: JSON.stringify(list) });
      setStatus(`Saved “${list.at(-1)!.name}” in this tree.`);
      onSavedChanged(list);
    } catch (error) {
      setStatus(errorText(error));
    }
  };

  const change = (patch: Partial<Book>) => setBook((current) => ({ ...current, ...patch }));
  const changeOptions = (patch: Partial<Book["options"]>) => setBook((current) => ({ ...current, options: { ...current.options, ...patch } }));
  const changeItem = (id: string, patch: Partial<BookItem>) =>
    setBook((current) => ({ ...current, items: current.items.map((item) => (item.id === id ? ({ ...item, ...patch } as BookItem) : item)) }));
  const addItem = (item: BookItem) => setBook((current) => ({ ...current, items: [...current.items, item] }));
  const moveItem = (index: number, by: number) =>
    setBook((current) => {
      const items = [...current.items];
      const [moved] = items.splice(index, 1);
      items.splice(index + by, 0, moved!);
      return { ...current, items };
    });
  const removeItem = (id: string) => setBook((current) => ({ ...current, items: current.items.filter((item) => item.id !== id) }));
  const decoration = book.decoration ?? DEFAULT_DECORATION;
  const preparer = book.preparer ?? DEFAULT_PREPARER;
  const changePreparer = (patch: Partial<BookPreparer>) => change({ preparer: { ...preparer, ...patch } });

  const addPage = (type: "title" | "toc" | "text" | "blank" | "placeholder") => {
    const titles = { title: "Title page", toc: "Contents", text: "Text page", blank: "Blank page", placeholder: "Reserved page" };
    const base = { id: newBookId("item"), title: titles[type], private: false };
    addItem(type === "toc" || type === "blank" ? { ...base, type } : { ...base, type, text: "" });
  };

  const addSaved = (value: string) => {
    const [group, id] = [value.slice(0, 1), value.slice(2)];
    const report = group === "r" ? savedReports.find((entry) => entry.id === id) : undefined;
    const chart = group === "c" ? savedCharts.find((entry) => entry.id === id) : undefined;
    const base = { id: newBookId("item"), private: false };
    if (report) addItem({ ...base, type: "report", title: report.name, definition: report });
    if (chart) addItem({ ...base, type: "chart", title: chart.name, definition: chart });
  };

  const draftStory = async (personId: number) => {
    const storyData = await loadReportData(STORY_PARTS);
    return personStory({ data: storyData, personId, options: book.options });
  };
  const builtWith = () => ({ includePrivate: book.options.includePrivate, privatizeLiving: book.options.privatizeLiving });

  const addStory = async () => {
    if (storyPerson === "") return;
    setWritingStory(true);
    try {
      const personId = Number(storyPerson);
      const story = await draftStory(personId);
      if (!story) {
        setStatus("That person is hidden by the book's privacy options, so there is no story to add.");
        return;
      }
      addItem({ id: newBookId("item"), type: "story", title: story.title, private: false, rootId: personId, sections: story.sections, builtWith: builtWith() });
      setStatus(sectionCount(story.sections.length));
    } catch (error) {
      setStatus(errorText(error));
    } finally {
      setWritingStory(false);
    }
  };

  const rebuildStory = async (item: Extract<BookItem, { type: "story" }>) => {
    if (!window.confirm("Replace this story's sections with a new draft from the tree? Your edits to it are lost.")) return;
    try {
      const story = await draftStory(item.rootId);
      if (!story) {
        setStatus("This story's person is hidden by the book's privacy options.");
        return;
      }
      changeItem(item.id, { sections: story.sections, builtWith: builtWith() });
    } catch (error) {
      setStatus(errorText(error));
    }
  };

  const addMedia = (value: string) => {
    const file = library.find((entry) => String(entry.id) === value);
    if (!file) return;
    addItem({
      id: newBookId("item"),
      type: "media",
      title: (file.caption ?? "").trim() || file.file_name,
      private: file.private,
      mediaId: file.id,
      caption: (file.description ?? "").slice(0, LIMITS.caption),
    });
  };

  const fillFromUserInformation = async () => {
    try {
      const stored = (await uiSettingGet({ name: USER_INFO_SETTING })) as string | null;
      let info: unknown = null;
      try {
        info = JSON.parse(stored ?? "");
      } catch {
        info = null;
      }
      const text = (key: string) => (isPlainObject(info) && typeof info[key] === "string" ? (info[key] as string) : "");
      changePreparer({ name: text("name").slice(0, LIMITS.name), address: text("address").slice(0, LIMITS.address), phone: text("phone").slice(0, LIMITS.phone), email: text("email").slice(0, LIMITS.email), show: true });
    } catch (error) {
      setStatus(errorText(error));
    }
  };

  const leftOut = leftOutLines(withheld);
  const people = useMemo(() => (data ? data.people.filter((person) => book.options.includePrivate || !person.private) : []), [data, book.options.includePrivate]);
  const storyList = useListFilledWhenOpened(people, (person) => String(person.id) === storyPerson, STORY_LIST_LIMIT);
  const pageFiles = library.filter((file) => PAGE_FILE.test(file.file_name));
  const pictureFiles = library.filter((file) => PICTURE_FILE.test(file.file_name));
  const pageCount = composing || !composed ? "Preparing preview…" : `${pages} pages`;

  const buttons = (
    <div className="report-viewer-actions">
      <button type="button" onClick={printing.print} disabled={!composed || composing || printing.printing}>
        {printing.printing ? "Preparing print…" : "Print…"}
      </button>
      <button type="button" className="primary" onClick={() => void savePdf()} disabled={!ready}>
        {saving ? "Saving…" : "Save PDF…"}
      </button>
      <button type="button" onClick={() => void saveBook()}>
        Save Book
      </button>
    </div>
  );

  const preview = (
    <div className="report-viewer-preview">
      {loadError !== null || composeError !== null ? (
        <div className="report-preview-note" role="alert">
          <p>{loadError ?? composeError}</p>
          <button type="button" onClick={() => setRetry((value) => value + 1)}>
            Retry book
          </button>
        </div>
      ) : data === null ? (
        <p className="report-preview-note">Loading the tree…</p>
      ) : !composed ? (
        <p className="report-preview-note">Preparing book…</p>
      ) : (
        <PdfPreview bytes={composed.bytes} zoom={0} {...printing.previewProps} onReady={setPages} onError={setComposeError} />
      )}
    </div>
  );

  const masked = composed?.masked ?? [];

  return (
    <div className={`report-viewer book-composer ${modern ? "report-viewer--modern" : "report-viewer--classic"}`}>
      <div className="report-viewer-main">
        {modern && (
          <div className="report-viewer-toolbar">
            <span className="report-page-count">{pageCount}</span>
            {buttons}
          </div>
        )}
        <PrintProgressLine printing={printing} />
        {preview}
        {status && (
          <p className="report-viewer-status" role="status">
            {status}
          </p>
        )}
      </div>
      <aside className="report-viewer-options" aria-label="Book Composer options">
        <h2>Book Composer</h2>
        {!modern && (
          <div className="report-viewer-classic-head">
            {buttons}
            <span className="report-page-count">{pageCount}</span>
          </div>
        )}
        <label>
          Book name <input type="text" value={book.name} placeholder={DEFAULT_BOOK_NAME} onChange={(event) => setBook((current) => renamedBook(current, event.target.value))} />
        </label>
        {masked.length > 0 && (
          <div className="report-privacy-warning" role="alert">
            <p>This text names people the privacy options hide. The published book prints “Private” or “Living” instead of their names; the saved book keeps your text.</p>
            {masked.map((entry) => (
              <p key={entry.place}>
                {entry.place}: {entry.names.join(", ")}
              </p>
            ))}
          </div>
        )}
        <OptionGroup legend="Add item">
          <div className="book-add-pages">
            <button type="button" onClick={() => addPage("title")}>Title page</button>
            <button type="button" onClick={() => addPage("toc")}>Table of contents</button>
            <button type="button" onClick={() => addPage("text")}>Text page</button>
            <button type="button" onClick={() => addPage("blank")}>Blank page</button>
            <button type="button" onClick={() => addPage("placeholder")}>Placeholder page</button>
          </div>
          {savedReports.length + savedCharts.length === 0 ? (
            <p className="hint">Save a report or chart from its Detail view to include it here.</p>
          ) : (
            <label>
              Saved publication{" "}
              <select value="" onChange={(event) => addSaved(event.target.value)}>
                <option value="">Choose a saved report or chart…</option>
                {savedReports.length > 0 && (
                  <optgroup label="Reports">
                    {savedReports.map((entry) => (
                      <option key={entry.id} value={`r:${entry.id}`}>
                        {entry.name}
                      </option>
                    ))}
                  </optgroup>
                )}
                {savedCharts.length > 0 && (
                  <optgroup label="Charts">
                    {savedCharts.map((entry) => (
                      <option key={entry.id} value={`c:${entry.id}`}>
                        {entry.name}
                      </option>
                    ))}
                  </optgroup>
                )}
              </select>
            </label>
          )}
          <label>
            Story about{" "}
            <select
              value={storyPerson}
              onFocus={storyList.onFocus}
              onPointerDown={storyList.onPointerDown}
              onChange={(event) => setStoryPerson(event.target.value)}
            >
              <option value="">Choose a person…</option>
              <PersonOptions key={storyList.key} people={storyList.shown} />
            </select>
          </label>
          <button type="button" onClick={() => void addStory()} disabled={storyPerson === "" || writingStory}>
            {writingStory ? "Writing story…" : "Add story"}
          </button>
          {pageFiles.length === 0 ? (
            <p className="hint">Add pictures or PDF files in the Media workspace to insert them as book pages.</p>
          ) : (
            <label>
              Picture or PDF{" "}
              <select value="" onChange={(event) => addMedia(event.target.value)}>
                <option value="">Choose a file from Media…</option>
                {pageFiles.map((file) => (
                  <option key={file.id} value={file.id}>
                    {((file.caption ?? "").trim() || file.file_name) + (isPdfFile(file.file_name) ? " (PDF)" : "")}
                  </option>
                ))}
              </select>
            </label>
          )}
        </OptionGroup>
        {leftOut.length > 0 && (
          <div className="book-withheld" role="status" aria-label="Withheld items">
            <p>The published book leaves out:</p>
            <ul>
              {leftOut.map((line, index) => (
                <li key={index}>{line}</li>
              ))}
            </ul>
          </div>
        )}
        <OptionGroup legend={modern ? "Contents" : "Items in order"} className="book-items">
          <p className="hint">Each item starts on a new page. Text supports # headings, **bold**, *italic* and - bullets. Mark sensitive text pages private before publishing.</p>
          {book.items.length === 0 && <p className="hint">No items yet. Add a title page, text or a saved publication.</p>}
          <ol className="book-item-list">
            {book.items.map((item, index) => (
              <BookItemEditor
                key={item.id}
                item={item}
                index={index}
                last={index === book.items.length - 1}
                library={library}
                onChange={(patch) => changeItem(item.id, patch)}
                onMove={(by) => moveItem(index, by)}
                onRemove={() => removeItem(item.id)}
                onRebuild={() => item.type === "story" && void rebuildStory(item)}
              />
            ))}
          </ol>
        </OptionGroup>
        <OptionGroup legend="Privacy for the whole book">
          <Check label="Include private facts, people and items" checked={book.options.includePrivate} onChange={(includePrivate) => changeOptions({ includePrivate })} />
          <Check label="Privatize living people" checked={book.options.privatizeLiving} onChange={(privatizeLiving) => changeOptions({ privatizeLiving })} />
        </OptionGroup>
        <OptionGroup legend="Page Setup / Header / Footer">
          <label>
            Orientation{" "}
            <select value={book.options.orientation} onChange={(event) => changeOptions({ orientation: event.target.value === "landscape" ? "landscape" : "portrait" })}>
              <option value="portrait">Portrait</option>
              <option value="landscape">Landscape</option>
            </select>
          </label>
          <label>
            Margins (inches){" "}
            <input type="number" min={0.25} max={2} step={0.25} value={book.options.margin} onChange={(event) => changeOptions({ margin: Math.min(2, Math.max(0.25, Math.round(Number(event.target.value) * 4) / 4 || 0.25)) })} />
          </label>
          <label>
            Font{" "}
            <select value={book.options.fontFamily} onChange={(event) => changeOptions({ fontFamily: event.target.value === "serif" ? "serif" : "sans" })}>
              <option value="sans">Sans serif</option>
              <option value="serif">Serif</option>
            </select>
          </label>
          <label>
            Font size{" "}
            <select value={book.options.fontSize} onChange={(event) => changeOptions({ fontSize: Number(event.target.value) })}>
              {FONT_SIZES.map((size) => (
                <option key={size} value={size}>
                  {size}
                </option>
              ))}
            </select>
          </label>
          <label>
            Footer text <input type="text" value={book.options.footer} onChange={(event) => changeOptions({ footer: event.target.value })} />
          </label>
          <Check label="Show book title on every page" checked={book.options.titleEveryPage} onChange={(titleEveryPage) => changeOptions({ titleEveryPage })} />
          <Check label="Show footer" checked={book.options.showFooter} onChange={(showFooter) => changeOptions({ showFooter })} />
          <Check label="Continuous page numbers" checked={book.options.pageNumber} onChange={(pageNumber) => changeOptions({ pageNumber })} />
          <Check label="Include print date" checked={book.options.printDate} onChange={(printDate) => changeOptions({ printDate })} />
          <Check label="Include print time" checked={book.options.printTime} onChange={(printTime) => changeOptions({ printTime })} />
        </OptionGroup>
        <OptionGroup legend="Preparer (title pages)">
          <Check label="Print the preparer on title pages" checked={preparer.show} onChange={(show) => changePreparer({ show })} />
          <label>
            Name <input type="text" maxLength={LIMITS.name} value={preparer.name} onChange={(event) => changePreparer({ name: event.target.value })} />
          </label>
          <label>
            Address <textarea maxLength={LIMITS.address} value={preparer.address} onChange={(event) => changePreparer({ address: event.target.value })} />
          </label>
          <label>
            Phone <input type="text" maxLength={LIMITS.phone} value={preparer.phone} onChange={(event) => changePreparer({ phone: event.target.value })} />
          </label>
          <label>
            Email <input type="text" maxLength={LIMITS.email} value={preparer.email} onChange={(event) => changePreparer({ email: event.target.value })} />
          </label>
          <button type="button" onClick={() => void fillFromUserInformation()}>
            Use User Information
          </button>
        </OptionGroup>
        <OptionGroup legend="Page decoration">
          <label>
            Border{" "}
            <select value={decoration.border} onChange={(event) => change({ decoration: { ...decoration, border: event.target.value as BookBorder } })}>
              <option value="none">None</option>
              <option value="single">Single rule</option>
              <option value="double">Double rule</option>
              <option value="corners">Corner ornaments</option>
            </select>
          </label>
          <label>
            Background picture{" "}
            <select value={decoration.backgroundMediaId} onChange={(event) => change({ decoration: { ...decoration, backgroundMediaId: Number(event.target.value) } })}>
              <option value={0}>None</option>
              {pictureFiles.map((file) => (
                <option key={file.id} value={file.id}>
                  {(file.caption ?? "").trim() || file.file_name}
                </option>
              ))}
            </select>
          </label>
          {decoration.backgroundMediaId > 0 && (
            <label>
              Background strength{" "}
              <input
                type="number"
                min={0.05}
                max={0.5}
                step={0.05}
                value={decoration.backgroundOpacity}
                onChange={(event) => change({ decoration: { ...decoration, backgroundOpacity: Math.min(0.5, Math.max(0.05, Math.round(Number(event.target.value) * 20) / 20 || 0.05)) } })}
              />
            </label>
          )}
        </OptionGroup>
      </aside>
    </div>
  );
}

interface BookItemEditorProps {
  item: BookItem;
  index: number;
  last: boolean;
  library: readonly MediaRow[];
  onChange: (patch: Partial<BookItem>) => void;
  onMove: (by: number) => void;
  onRemove: () => void;
  onRebuild: () => void;
}

function BookItemEditor({ item, index, last, library, onChange, onMove, onRemove, onRebuild }: BookItemEditorProps) {
  const file = item.type === "media" ? library.find((entry) => entry.id === item.mediaId) : undefined;
  return (
    <li className="book-item" data-type={item.type}>
      <div className="book-item-head">
        <span>
          {index + 1}. {ITEM_LABELS[item.type]}
          {item.private && <span className="book-item-private"> private</span>}
        </span>
        {index > 0 && (
          <button type="button" aria-label={`Move item ${index + 1} up`} onClick={() => onMove(-1)}>
            ↑
          </button>
        )}
        {!last && (
          <button type="button" aria-label={`Move item ${index + 1} down`} onClick={() => onMove(1)}>
            ↓
          </button>
        )}
        <button type="button" onClick={onRemove}>
          Remove
        </button>
      </div>
      <label>
        Item title <input type="text" value={item.title} onChange={(event) => onChange({ title: event.target.value })} />
      </label>
      {"text" in item && (
        <label>
          Text <textarea rows={4} value={item.text} onChange={(event) => onChange({ text: event.target.value })} />
        </label>
      )}
      {(item.type === "report" || item.type === "chart") && (
        <p className="hint">
          Saved settings: {item.definition.name}
          {item.definition.rootId !== null ? ` · root #${item.definition.rootId}` : ""}
        </p>
      )}
      {item.type === "media" && (
        <>
          <p className="hint">
            File: {file ? file.file_name : `media #${item.mediaId} (not found)`}
            {file && isPdfFile(file.file_name) ? " · PDF pages are printed as images (up to 40 pages)." : ""}
          </p>
          <label>
            Caption <textarea rows={2} maxLength={LIMITS.caption} value={item.caption} onChange={(event) => onChange({ caption: event.target.value })} />
          </label>
        </>
      )}
      {item.type === "story" && (
        <div className="book-story-sections">
          {item.sections.map((section, at) => (
            <div key={at} className="book-story-section">
              <label>
                Section title{" "}
                <input
                  type="text"
                  maxLength={LIMITS.sectionTitle}
                  value={section.title}
                  onChange={(event) => onChange({ sections: item.sections.map((each, n) => (n === at ? { ...each, title: event.target.value } : each)) })}
                />
              </label>
              <label>
                Section text{" "}
                <textarea
                  rows={4}
                  maxLength={LIMITS.sectionText}
                  value={section.text}
                  onChange={(event) => onChange({ sections: item.sections.map((each, n) => (n === at ? { ...each, text: event.target.value } : each)) })}
                />
              </label>
              <button type="button" onClick={() => onChange({ sections: item.sections.filter((_, n) => n !== at) })}>
                Remove section
              </button>
            </div>
          ))}
          <button type="button" onClick={() => onChange({ sections: [...item.sections, { title: "New section", text: "" }] })}>
            Add section
          </button>
          <button type="button" onClick={onRebuild}>
            Rebuild from tree…
          </button>
        </div>
      )}
      <label className="check">
        <input type="checkbox" checked={item.private} onChange={(event) => onChange({ private: event.target.checked })} /> Private item
      </label>
    </li>
  );
}

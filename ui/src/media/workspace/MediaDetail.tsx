// One media item in detail: its preview with the image tools, what it is
// and where its file is, its categories, the records it is linked to, its
// note, web links and tasks, the caption, date and privacy form, and the
// repair of its file path. The owner rebuilds it whenever the item or its
// presentation changes, so every form starts from what is stored. Each save
// is one step Ctrl+Z undoes.
import { useEffect, useState, type ReactNode } from "react";
import { mediaRepair, mediaSavePresentation, saveMedia, setRecordNote } from "../../api/commands";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { DateField } from "../../kit/DateField";
import { formatDate } from "../../kit/dates";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Field } from "../../kit/Field";
import { PathInput } from "../../kit/PathInput";
import { useKeyedValue } from "../../kit/useKeyedValue";
import { NoteEditor, type StoredNote } from "../../notes/NoteEditor";
import { RecordAttachments } from "../../panels/RecordAttachments";
import { usePreference } from "../../prefs/hooks";
import { cropEditsError, cropEditsKey, NO_EDITS, type CropEdits } from "../../persons/portraitThumbnails";
import { mediaLabel } from "../../portraits/PortraitPicker";
import { CropFields, ImageEditTools } from "./ImageEditTools";
import { categoriesOf, isShownPhoto, sizeText, storedText, typeText, type LibraryItem, type Presentation } from "./mediaCollection";
import { MediaPreview } from "./MediaPreview";
import { MediaUsage } from "./MediaUsage";

const PREVIEW_DELAY_MS = 300;

/** The last valid edits, taken over 300 ms after the last change. */
function usePreviewEdits(typed: CropEdits): CropEdits {
  const [shown, setShown] = useState(typed);
  // The key names every member of the edits.
  const edits = useKeyedValue(typed, cropEditsKey(typed));
  useEffect(() => {
    if (cropEditsError(edits) !== null) return;
    const timer = setTimeout(() => setShown(edits), PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [edits]);
  return shown;
}

function Section({ title, modern, children }: { title: string; modern: boolean; children: ReactNode }) {
  return (
    <section className={modern ? "media-detail__section" : "card"}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}

function MediaNote({ mediaId, revision }: { mediaId: number; revision: number }) {
  const note = useCommandQuery<StoredNote | null>("get_record_note", { kind: "media_item", id: mediaId }, revision);
  const action = useCommandAction(() => note.refresh());
  if (note.loading && note.data === null) return <p>Loading…</p>;
  return (
    <>
      <ErrorBanner error={action.error ?? note.error} onDismiss={action.clearError} />
      <NoteEditor
        key={`${mediaId}:${note.data?.text ?? ""}`}
        label="Media notes"
        placeholder="Notes about this media item"
        note={note.data && note.data.text !== "" ? note.data : null}
        save={async (state) => {
          const saved = await action.run(() => setRecordNote({ kind: "media_item", id: mediaId, text: state.text, private: state.private, format: state.format }).then(() => true));
          return saved === true;
        }}
      />
    </>
  );
}

export interface MediaDetailProps {
  item: LibraryItem;
  presentation: Presentation | null;
  revision: number;
  personId: number | null;
  modern: boolean;
  onChanged: () => void;
  onPerson: (id: number) => void;
  onFindMissing: () => void;
}

export function MediaDetail({ item, presentation, revision, personId, modern, onChanged, onPerson, onFindMissing }: MediaDetailProps) {
  const [showCaption] = usePreference("general.mediaCaption");
  const action = useCommandAction();
  const savedEdits = presentation?.edits ?? NO_EDITS;
  const [edits, setEdits] = useState<CropEdits>(savedEdits);
  const [cropOpen, setCropOpen] = useState(false);
  const [focusCrop, setFocusCrop] = useState(false);
  const [categoriesOpen, setCategoriesOpen] = useState(!modern);
  const [categoriesText, setCategoriesText] = useState((presentation?.categories ?? []).join("\n"));
  const [caption, setCaption] = useState(item.caption ?? "");
  const [description, setDescription] = useState(item.description ?? "");
  const [dateText, setDateText] = useState(item.date_text ?? "");
  // A date being checked or refused is never saved: the check has the last word.
  const [dateBlocking, setDateBlocking] = useState(false);
  const [isPrivate, setPrivate] = useState(item.private);
  const [replacement, setReplacement] = useState("");
  const previewEdits = usePreviewEdits(edits);
  const editsError = cropEditsError(edits);
  const photo = item.exists && isShownPhoto(item.file_name);
  const unsaved = cropEditsKey(edits) !== cropEditsKey(savedEdits);
  const canSavePresentation = presentation !== null && editsError === null && !action.busy;

  const save = async (step: () => Promise<unknown>) => {
    if ((await action.run(step)) !== undefined) onChanged();
  };
  const savePresentation = () => void save(() => mediaSavePresentation({ input: { id: item.id, categories: categoriesOf(categoriesText), edits: { ...edits } } }));
  const changeEdits = (next: CropEdits) => {
    setEdits(next);
    setFocusCrop(false);
  };
  const openCrop = () => {
    setCropOpen(true);
    setFocusCrop(true);
  };

  const name = mediaLabel(item, Boolean(showCaption), true);
  const categories = presentation?.categories ?? [];
  const unsavedTools = unsaved && (
    <span className="media-image-tools__unsaved">
      Unsaved image edits
      <button type="button" disabled={!canSavePresentation} onClick={savePresentation}>
        Save
      </button>
    </span>
  );

  const cropSection = photo && (modern ? cropOpen : true) && <CropFields edits={edits} onChange={changeEdits} focusFirst={focusCrop} />;
  const categoriesForm = (
    <div className="media-categories">
      <Field label={modern ? "Categories, one per line" : "Categories"} hint={modern ? "Enter a new name to create and assign it." : "One category per line. Enter a new name to create and assign it."}>
        <textarea rows={3} value={categoriesText} onChange={(event) => setCategoriesText(event.target.value)} />
      </Field>
      {modern && (
        <button type="button" disabled={!canSavePresentation} onClick={savePresentation}>
          Save categories
        </button>
      )}
    </div>
  );

  const singleRepair = (
    <div className="media-repair-one">
      <PathInput label="Replacement file" kind="media" value={replacement} onChange={setReplacement} />
      <button type="button" disabled={replacement.trim() === "" || action.busy} onClick={() => void save(() => mediaRepair({ id: item.id, sourcePath: replacement.trim() }))}>
        Copy replacement and relink
      </button>
      <p className="hint">Usage links and metadata are retained. Undo restores the previous path.</p>
    </div>
  );

  const metadataForm = (
    <form
      className="media-metadata"
      onSubmit={(event) => {
        event.preventDefault();
        if (dateBlocking) return;
        const text = (value: string) => (value.trim() === "" ? null : value.trim());
        void save(() => saveMedia({ id: item.id, caption: text(caption), description: text(description), dateText: text(dateText), private: isPrivate }));
      }}
    >
      <Field label="Caption">
        <input type="text" value={caption} onChange={(event) => setCaption(event.target.value)} />
      </Field>
      <Field label="Description">
        <textarea rows={2} value={description} onChange={(event) => setDescription(event.target.value)} />
      </Field>
      <DateField label="Date" hint="Structured date — typing 4/12/20 becomes 4 Dec 2020." value={dateText} onChange={setDateText} onBlockingChange={setDateBlocking} />
      <label className="checkbox">
        <input type="checkbox" checked={isPrivate} onChange={(event) => setPrivate(event.target.checked)} /> Private
      </label>
      <button type="submit" disabled={action.busy || dateBlocking}>
        Save metadata
      </button>
    </form>
  );

  const usage = (
    <MediaUsage
      key={item.id}
      mediaId={item.id}
      revision={revision}
      personId={personId}
      action={action}
      onChanged={onChanged}
      onPerson={onPerson}
      hint={modern ? "Unlinking removes only the link; the library item and copied file remain." : "Unlinking removes only a usage link; the library item and copied file remain."}
    />
  );

  const missingNote = !item.exists && (
    <p className="media-detail__missing">
      <strong>File not found.</strong>
      {" The record, its links and notes are kept. Choose the moved file below, or use "}
      <button type="button" className="link" onClick={onFindMissing}>
        Find missing media…
      </button>
      {" to relink several files from a folder."}
    </p>
  );

  const preview = (
    <div className="media-detail__preview">
      <MediaPreview item={item} edits={photo ? previewEdits : NO_EDITS} />
      {photo && modern && <ImageEditTools edits={edits} onChange={changeEdits} onCrop={openCrop} unsaved={unsavedTools} />}
      {editsError && (
        <p className="error" role="alert">
          {editsError}
        </p>
      )}
    </div>
  );

  if (!modern)
    return (
      <div className="media-detail media-detail--classic">
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        <section className="card">
          <h3>{name}</h3>
          {preview}
          <p className="media-detail__path">
            {item.file_name} · {item.file_name.startsWith("media/") ? "Tree-relative copied attachment" : "External or absolute reference"} · {item.size === null ? "Size unknown" : sizeText(item.size)}
          </p>
          {missingNote}
          {metadataForm}
        </section>
        <Section title="Categories and image edits" modern={false}>
          {categoriesForm}
          {photo && (
            <>
              {cropSection}
              <p className="hint">Crop removes a percentage from each original edge before rotation. Preview updates without changing the original file.</p>
              <button type="button" onClick={() => changeEdits(NO_EDITS)}>
                Restore original appearance
              </button>
            </>
          )}
          <p className="hint">Save stores presentation parameters. The original file remains intact and undo restores the previous crop, rotation and categories.</p>
          <button type="button" disabled={!canSavePresentation} onClick={savePresentation}>
            Save categories and image edits
          </button>
        </Section>
        <Section title="Notes" modern={false}>
          <MediaNote mediaId={item.id} revision={revision} />
        </Section>
        <Section title="Web links and tasks" modern={false}>
          <RecordAttachments target={{ kind: "media_item", id: item.id }} revision={revision} onChanged={onChanged} />
        </Section>
        <Section title="Usage" modern={false}>
          {usage}
        </Section>
        <Section title="Repair file path" modern={false}>
          {singleRepair}
        </Section>
      </div>
    );

  return (
    <div className="media-detail">
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="media-detail__figure">
        {preview}
        {cropSection}
      </div>
      <div className="media-detail__text">
        <h2 className="media-detail__heading">{item.caption?.trim() || mediaLabel(item, false, true)}</h2>
        {item.date_text && <p className="media-detail__date">{formatDate(item.date_text)}</p>}
        {item.description && <p className="media-detail__description">{item.description}</p>}
        {missingNote}
        {!item.exists && singleRepair}
        <dl className="media-detail__facts">
          <dt>File</dt>
          <dd>{item.file_name}</dd>
          <dt>Stored</dt>
          <dd>{storedText(item.file_name)}</dd>
          <dt>Type</dt>
          <dd>{typeText(item)}</dd>
          {item.private && (
            <>
              <dt>Privacy</dt>
              <dd>Private</dd>
            </>
          )}
          <dt>Categories</dt>
          <dd>
            {categories.join(", ") || "None"}{" "}
            <button type="button" className="link" aria-expanded={categoriesOpen} onClick={() => setCategoriesOpen((open) => !open)}>
              {categoriesOpen ? "Close" : "Edit"}
            </button>
          </dd>
        </dl>
        {categoriesOpen && categoriesForm}
        <Section title="Linked to" modern>
          {usage}
        </Section>
        <Section title="Notes" modern>
          <MediaNote mediaId={item.id} revision={revision} />
        </Section>
        <Section title="Web links and tasks" modern>
          <RecordAttachments target={{ kind: "media_item", id: item.id }} revision={revision} onChanged={onChanged} />
        </Section>
        <Section title="Edit caption, date and file" modern>
          {metadataForm}
          {item.exists && singleRepair}
        </Section>
      </div>
    </div>
  );
}

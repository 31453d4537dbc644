// The large preview of one media item: a picture (with its crop and
// rotation drawn in), a PDF's pages drawn by the page's own PDF renderer, a
// text as plain text, or a sentence saying why there is nothing to show.
// Documents are drawn in the page, never framed: browsers refuse their PDF
// viewer inside a sandboxed frame, a frame without the sandbox would give the
// file the page's own origin, and the native host's web view loads no blob:
// document at all. Every object address made here is released when the item
// or its edits change and when the preview goes.
import { useEffect, useState } from "react";
import { errorText } from "../../api/errorText";
import { useKeyedValue } from "../../kit/useKeyedValue";
import { PdfPreview } from "../../pdf/preview/PdfPreview";
import { hasCropEdits, previewType, type CropEdits } from "../../persons/portraitThumbnails";
import { loadMediaFile, renderEditedPicture } from "./mediaFiles";
import { noPreviewText, type LibraryItem } from "./mediaCollection";

type Shown =
  | { state: "loading" }
  | { state: "failed"; error: string }
  | { state: "picture"; address: string }
  | { state: "pdf"; bytes: Uint8Array }
  | { state: "text"; text: string };

const PDF_TYPE = "application/pdf";
const TEXT_TYPE = "text/plain";

export interface MediaPreviewProps {
  item: LibraryItem;
  edits: CropEdits;
}

export function MediaPreview({ item, edits }: MediaPreviewProps) {
  // The file is named by the item's id, content digest and file name.
  const file = useKeyedValue(item, `${item.id}:${item.guid}:${item.file_name}`);
  const type = item.exists ? previewType(item.file_name) : undefined;
  const [shown, setShown] = useState<Shown>({ state: "loading" });
  const editsText = JSON.stringify(edits);

  useEffect(() => {
    if (!type) return;
    let current = true;
    let made: string | null = null;
    setShown({ state: "loading" });
    const applied = JSON.parse(editsText) as CropEdits;
    loadMediaFile(file)
      .then(async (contents): Promise<Shown> => {
        if (type === PDF_TYPE) return { state: "pdf", bytes: new Uint8Array(await contents.arrayBuffer()) };
        if (type === TEXT_TYPE) return { state: "text", text: new TextDecoder().decode(await contents.arrayBuffer()) };
        if (hasCropEdits(applied)) return { state: "picture", address: await renderEditedPicture(contents, applied) };
        made = URL.createObjectURL(contents);
        return { state: "picture", address: made };
      })
      .then(
        (loaded) => {
          if (current) setShown(loaded);
          else if (made) URL.revokeObjectURL(made);
        },
        (failure: unknown) => current && setShown({ state: "failed", error: errorText(failure) }),
      );
    return () => {
      current = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [file, type, editsText]);

  if (!item.exists) return <p className="media-preview__message">File not found. Relink this attachment to restore its local preview.</p>;
  if (!type) return <p className="media-preview__message">{`${noPreviewText(item.file_name)}. The attachment is kept; open it in another application to view it.`}</p>;
  if (shown.state === "loading") return <p className="media-preview__message">Loading preview…</p>;
  if (shown.state === "failed")
    return (
      <p className="media-preview__message" role="alert">
        Could not show this file. {shown.error}
      </p>
    );
  if (shown.state === "pdf")
    return (
      <div className="media-preview__frame media-preview__document" role="document" aria-label="Document preview">
        <PdfPreview bytes={shown.bytes} zoom={0} onError={(error) => setShown({ state: "failed", error })} />
      </div>
    );
  if (shown.state === "text")
    return (
      <pre className="media-preview__frame media-preview__text" role="document" aria-label="Document preview">
        {shown.text}
      </pre>
    );
  return <img className="media-preview__picture" src={shown.address} alt={item.caption?.trim() || "Research attachment"} />;
}

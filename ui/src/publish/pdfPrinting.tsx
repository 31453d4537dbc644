// Printing a PDF preview (a report or a book): every page is drawn first,
// with the pages drawn so far shown and a way to stop, then the web view's
// print runs under the preview's page rule. Ctrl+P or Cmd+P starts it too.
import { useCallback, useEffect, useState } from "react";
import { errorText } from "../api/errorText";
import { letterPageRule, usePageRule } from "../kit/pageRule";
import type { PdfPreviewProps } from "../pdf/preview/PdfPreview";

/** The pages drawn for printing so far; no total yet while the preview is still opening them. */
interface PrintProgress {
  drawn: number;
  total: number;
}

export interface PdfPrinting {
  printing: boolean;
  progress: PrintProgress | null;
  print: () => void;
  cancel: () => void;
  /** What the preview needs to draw every page for printing. */
  previewProps: Pick<PdfPreviewProps, "printing" | "onPrintReady" | "onPrintProgress">;
}

/**
 * `ready`: whether there are pages that may be printed now; `orientation`:
 * of the letter pages; `failed`: shows the text of a failed print.
 */
export function usePdfPrinting(ready: boolean, orientation: "portrait" | "landscape", failed: (error: string) => void): PdfPrinting {
  usePageRule(letterPageRule(orientation));
  // Printing from the ask until the print ran or was given up.
  const [progress, setProgress] = useState<PrintProgress | null>(null);
  const printing = progress !== null;

  const print = useCallback(() => {
    if (ready) setProgress((last) => last ?? { drawn: 0, total: 0 });
  }, [ready]);

  const cancel = useCallback(() => setProgress(null), []);

  const onPrintReady = () => {
    document.body.classList.add("printing-report");
    try {
      window.print();
    } catch (error) {
      failed(errorText(error));
    } finally {
      document.body.classList.remove("printing-report");
      cancel();
    }
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "p" && ready) {
        event.preventDefault();
        print();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [ready, print]);

  // A count that arrives after the print was given up starts nothing again.
  const onPrintProgress = useCallback((drawn: number, total: number) => setProgress((last) => last && { drawn, total }), []);
  return { printing, progress, print, cancel, previewProps: { printing, onPrintReady, onPrintProgress } };
}

/** The pages drawn for printing so far, with the button that stops it. */
export function PrintProgressLine({ printing }: { printing: PdfPrinting }) {
  const { progress } = printing;
  if (!progress) return null;
  return (
    <div className="print-progress" role="status">
      {progress.total > 0 ? (
        <>
          <progress max={progress.total} value={progress.drawn} aria-label="Pages drawn for printing" />
          <span>
            {progress.drawn} of {progress.total} pages drawn for printing
          </span>
        </>
      ) : (
        <span>Preparing print…</span>
      )}
      <button type="button" onClick={printing.cancel}>
        Cancel print
      </button>
    </div>
  );
}

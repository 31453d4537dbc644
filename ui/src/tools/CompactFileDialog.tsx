// Compact File: the tree checked for damage and its file rebuilt without
// unused space. Records and the undo history stay as they are.
import { useState } from "react";
import { compactFile } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { sizeText } from "./toolTexts";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

interface CompactResult {
  bytes_before: number;
  bytes_after: number;
}

function compactedSizes(result: CompactResult): string {
  return `${sizeText(result.bytes_before)} → ${sizeText(result.bytes_after)}`;
}

export function CompactFileDialog({ onClose, onDone }: ToolDialogProps) {
  const [sizes, setSizes] = useState<string | null>(null);
  const action = useCommandAction();

  const compact = async () => {
    const result = (await action.run(() => compactFile())) as CompactResult | undefined;
    if (result === undefined) return;
    const text = compactedSizes(result);
    setSizes(text);
    onDone(`Compacted the tree: ${text}.`);
  };

  return (
    <Dialog title="Compact File" size="small" onClose={onClose}>
      <p>
        Compacting checks the tree for damage, then rebuilds the file to remove unused space. It does not change any records or the
        undo history.
      </p>
      {sizes && (
        <p className="tool-result" role="status">
          {sizes}
        </p>
      )}
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <ToolButtons
        label={action.busy ? "Compacting…" : "Compact"}
        disabled={action.busy}
        onRun={() => void compact()}
        onClose={onClose}
        closeLabel={sizes ? "Close" : "Cancel"}
      />
    </Dialog>
  );
}

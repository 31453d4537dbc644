// The Tools dialogs by their tool id, as the shell opens them. The whole
// set loads together, the first time any of them is opened.
import { CompactFileDialog } from "./CompactFileDialog";
import { ConvertNamesDialog } from "./ConvertNamesDialog";
import { FindReplaceDialog } from "./FindReplaceDialog";
import { HistoricalEventsDialog } from "./HistoricalEventsDialog";
import { ResolvePlacesDialog } from "../map/ResolvePlacesDialog";
import { ReferencesDialog } from "./ReferencesDialog";
import { SortChildrenDialog } from "./SortChildrenDialog";
import { SpellCheckDialog } from "./SpellCheckDialog";
import { UserInformationDialog } from "./UserInformationDialog";
import type { ToolDialogProps } from "./toolProps";

export const TOOL_DIALOGS = {
  "find-replace": FindReplaceDialog,
  "historical-events": HistoricalEventsDialog,
  "convert-names": ConvertNamesDialog,
  "sort-children": SortChildrenDialog,
  "compact-file": CompactFileDialog,
  "user-information": UserInformationDialog,
  references: ReferencesDialog,
  "spell-check": SpellCheckDialog,
  "resolve-places": ResolvePlacesDialog,
} as const;

export type ToolId = keyof typeof TOOL_DIALOGS;

export function ToolDialog({ tool, ...props }: ToolDialogProps & { tool: ToolId }) {
  const Chosen = TOOL_DIALOGS[tool];
  return <Chosen {...props} />;
}

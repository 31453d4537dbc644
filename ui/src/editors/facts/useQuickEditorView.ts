// Which facts the quick editor shows: the tree's "info_pane" setting read
// leniently, with the fact types asked only when the view is not the
// default (the default's names are fixed).
import { useCommandQuery } from "../../api/hooks";
import { factCaption } from "../factCaptions";
import { DEFAULT_VIEW, readQuickEditorView, resolveQuickEditorView, type FactTypeRow, type QuickEditorView } from "../quickEditorView";

export interface QuickFact {
  tag: string;
  name: string;
  caption: string;
}

/** `list_fact_types` rows carry the class as "class". */
export function factTypeRows(rows: unknown): FactTypeRow[] {
  if (!Array.isArray(rows)) return [];
  return rows.map((row: { tag: string; name: string; class?: string; fact_class?: string }) => ({
    tag: row.tag,
    name: row.name,
    fact_class: row.fact_class ?? row.class ?? "person",
  }));
}

export function useQuickEditorView(revision: number) {
  const setting = useCommandQuery<unknown>("ui_setting_get", { name: "info_pane" }, revision);
  const view: QuickEditorView = setting.data === null || setting.data === undefined ? DEFAULT_VIEW : readQuickEditorView(setting.data);
  const isDefault = JSON.stringify(view) === JSON.stringify(DEFAULT_VIEW);
  const types = useCommandQuery<unknown>("list_fact_types", {}, revision, !isDefault);
  const resolved = resolveQuickEditorView(view, factTypeRows(types.data));
  const withCaption = (entry: { tag: string; name: string }): QuickFact => ({ ...entry, caption: factCaption(entry.tag, entry.name) });
  return {
    view,
    facts: { individual: resolved.individual.map(withCaption), shared: resolved.shared.map(withCaption) },
    reload: setting.refresh,
  };
}

// The moves of the Customize View dialog over one list of the quick-editor
// view: which fact types are still available, adding one at the end,
// removing one (never a fixed tag) and moving one up or down.
import { FIXED_INDIVIDUAL, FIXED_SHARED, isSharedType, type FactTypeRow, type QuickEditorView } from "../quickEditorView";

export type ViewList = keyof QuickEditorView;

const fixedOf = (list: ViewList): readonly string[] => (list === "individual" ? FIXED_INDIVIDUAL : FIXED_SHARED);

export function isFixedTag(list: ViewList, tag: string): boolean {
  return fixedOf(list).includes(tag);
}

/** Types of the list's sharedness that are not fixed, not Name or Sex and not yet selected. */
export function availableTypes(types: readonly FactTypeRow[], view: QuickEditorView, list: ViewList): FactTypeRow[] {
  const shared = list === "shared";
  const fixed = [...FIXED_INDIVIDUAL, ...FIXED_SHARED] as string[];
  return types.filter(
    (type) => isSharedType(type) === shared && !fixed.includes(type.tag) && type.tag !== "NAME" && type.tag !== "SEX" && !view[list].includes(type.tag),
  );
}

export function withAdded(view: QuickEditorView, list: ViewList, tag: string): QuickEditorView {
  return view[list].includes(tag) ? view : { ...view, [list]: [...view[list], tag] };
}

export function withRemoved(view: QuickEditorView, list: ViewList, tag: string): QuickEditorView {
  if (isFixedTag(list, tag)) return view;
  return { ...view, [list]: view[list].filter((each) => each !== tag) };
}

export function withMoved(view: QuickEditorView, list: ViewList, tag: string, step: -1 | 1): QuickEditorView {
  const tags = [...view[list]];
  const from = tags.indexOf(tag);
  const to = from + step;
  if (from < 0 || to < 0 || to >= tags.length) return view;
  [tags[from], tags[to]] = [tags[to]!, tags[from]!];
  return { ...view, [list]: tags };
}

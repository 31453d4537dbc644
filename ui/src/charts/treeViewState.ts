// What the tree view remembers and offers besides its drawing: the modes and
// canvas backgrounds, the stored choices, the page-wide memory of the
// generations and of the view the user moved, and which spouse and children
// a person's detail contributes to the layouts.

import type { PersonSummary } from "../persons/personTypes";
import { readLocal } from "../prefs/localStore";
import type { TreeViewMode, View } from "./treeViewFit";

export interface ModeChoice {
  value: TreeViewMode;
  label: string;
  short: string;
  title: string;
}

export const TREE_VIEW_MODES: readonly ModeChoice[] = [
  { value: "pedigree", label: "Pedigree view", short: "Pedigree", title: "Pedigree view" },
  { value: "family", label: "Family view", short: "Family", title: "Family view" },
  { value: "descendants", label: "Descendants", short: "Descendants", title: "Descendants view (Quorvel)" },
  { value: "fan", label: "Fan chart", short: "Fan", title: "Fan chart (Quorvel)" },
];

export type CanvasBackground = "slate" | "paper" | "night";

const BACKGROUNDS: readonly { value: CanvasBackground; name: string }[] = [
  { value: "slate", name: "paper" },
  { value: "paper", name: "white" },
  { value: "night", name: "shaded" },
];

export function nextBackground(current: CanvasBackground): CanvasBackground {
  const index = BACKGROUNDS.findIndex((entry) => entry.value === current);
  return BACKGROUNDS[(index + 1) % BACKGROUNDS.length]!.value;
}

export function backgroundTitle(current: CanvasBackground): string {
  const name = BACKGROUNDS.find((entry) => entry.value === current)?.name ?? "paper";
  return `Canvas background: ${name} (click to change)`;
}

export const TREE_VIEW_KEY = "quorvel-tree-view";
export const TREE_BACKGROUND_KEY = "quorvel-tree-bg";

/** Only pedigree and family are kept between sessions; anything else starts as pedigree. */
export function storedMode(): TreeViewMode {
  return readLocal(TREE_VIEW_KEY) === "family" ? "family" : "pedigree";
}

export function storedBackground(): CanvasBackground {
  const value = readLocal(TREE_BACKGROUND_KEY);
  return BACKGROUNDS.some((entry) => entry.value === value) ? (value as CanvasBackground) : "slate";
}

// Page-wide memory, kept across remounts of the tree view.
const memory: {
  generations: { treeKey: string; value: number } | null;
  view: { key: string; view: View } | null;
  requestedMode: TreeViewMode | null;
} = { generations: null, view: null, requestedMode: null };

const DEFAULT_GENERATIONS = 3;

export function rememberedGenerations(treeKey: string): number {
  return memory.generations?.treeKey === treeKey ? memory.generations.value : DEFAULT_GENERATIONS;
}

export function rememberGenerations(treeKey: string, value: number): void {
  memory.generations = { treeKey, value };
}

export function viewMemoryKey(treeKey: string, mode: TreeViewMode, personId: number | null): string {
  return `${treeKey}|${mode}|${personId ?? ""}`;
}

export function rememberedView(key: string): View | null {
  return memory.view?.key === key ? memory.view.view : null;
}

/** Keeps a moved view; a view that is not moved empties the memory. */
export function rememberView(key: string, view: View | null): void {
  memory.view = view ? { key, view } : null;
}

/** The next tree view that mounts starts in this mode, once. */
export function requestTreeViewMode(mode: TreeViewMode): void {
  memory.requestedMode = mode;
}

export function takeRequestedMode(): TreeViewMode | null {
  const mode = memory.requestedMode;
  memory.requestedMode = null;
  return mode;
}

interface RelativeEntry {
  person: PersonSummary;
  relationship_id: number;
}

export interface FamilyDetail {
  id: number;
  spouses: readonly RelativeEntry[];
  children: readonly RelativeEntry[];
}

/**
 * The spouse the layouts show (the chosen couple, else the first) and the
 * children of that couple or of no couple of the person at all.
 */
export function shownSpouseAndChildren(
  detail: FamilyDetail,
  spouseRel: number | null,
): { spouse: PersonSummary | null; children: PersonSummary[] } {
  const entry = detail.spouses.find((spouse) => spouse.relationship_id === spouseRel) ?? detail.spouses[0];
  const couples = new Set(detail.spouses.map((spouse) => spouse.relationship_id));
  const children = detail.children
    .filter((child) => child.relationship_id === entry?.relationship_id || !couples.has(child.relationship_id))
    .map((child) => child.person);
  return { spouse: entry?.person ?? null, children };
}

/** What the tree view loads for a mode; nothing in fan mode or without a person. */
export function treeLoadRequest(
  mode: TreeViewMode,
  personId: number | null,
  generations: number,
): { command: "ancestor_tree" | "descendant_tree"; args: { personId: number; depth: number } } | null {
  if (mode === "fan" || personId === null) return null;
  if (mode === "descendants") return { command: "descendant_tree", args: { personId, depth: generations } };
  return { command: "ancestor_tree", args: { personId, depth: mode === "family" ? 2 : generations } };
}

/** The canvas's accessible name in each drawn mode. */
export function canvasLabel(mode: TreeViewMode): string {
  if (mode === "family") return "Family View";
  if (mode === "descendants") return "Descendants View";
  return "Pedigree View";
}

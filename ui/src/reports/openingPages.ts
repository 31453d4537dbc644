// The opening of a long report: its first blocks, the last of them cut to
// what a few pages hold, so that the preview can lay them out and show the
// first pages while the whole document is still being laid out. The name
// index, which needs the pages of the whole document, is never part of it.
import type { ReportBlock, ReportDocument } from "./reportDocument";

/** About three pages of table rows, fewer of long narrative entries. */
export const OPENING_ITEMS = 120;

// The members of a block the opening may cut between; a block without them counts as one.
function members(block: ReportBlock): number {
  switch (block.type) {
    case "table":
      return block.rows.length;
    case "outline":
    case "outlineTree":
      return block.lines.length;
    case "groups":
      return block.groups.length;
    case "narrative":
    case "photoGrid":
      return block.items.length;
    case "endnotes":
      return block.notes.length;
    default:
      return 1;
  }
}

function firstMembers(block: ReportBlock, count: number): ReportBlock {
  switch (block.type) {
    case "table":
      return { ...block, rows: block.rows.slice(0, count) };
    case "outline":
      return { ...block, lines: block.lines.slice(0, count) };
    case "outlineTree":
      return { ...block, lines: block.lines.slice(0, count) };
    case "groups":
      return { ...block, groups: block.groups.slice(0, count) };
    case "narrative":
      return { ...block, items: block.items.slice(0, count) };
    case "photoGrid":
      return { ...block, items: block.items.slice(0, count) };
    case "endnotes":
      return { ...block, notes: block.notes.slice(0, count) };
    default:
      return block;
  }
}

/** The document's opening, or null when the document is no longer than one. */
export function openingPart<T extends Pick<ReportDocument, "blocks" | "message">>(document: T): T | null {
  if (document.message) return null;
  const blocks: ReportBlock[] = [];
  let left = OPENING_ITEMS;
  for (const block of document.blocks) {
    if (block.type === "nameIndex") return { ...document, blocks };
    const size = members(block);
    if (size > left) return { ...document, blocks: [...blocks, firstMembers(block, Math.max(1, left))] };
    blocks.push(block);
    left -= size;
  }
  return null;
}

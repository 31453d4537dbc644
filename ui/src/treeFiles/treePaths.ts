// Small readers of tree file paths the tree file dialog needs.

/** The last segment of a path, split at "/" or "\"; null for an empty one. */
export function lastSegment(path: string): string | null {
  const segment = path.split(/[/\\]/).pop() ?? "";
  return segment || null;
}

/** A tree's file name without its ".qvl" or ".vtlo" ending, compared without regard to case. */
export function treeFileStem(path: string): string {
  const segment = lastSegment(path) ?? "";
  return segment.replace(/\.(qvl|vtlo)$/i, "");
}

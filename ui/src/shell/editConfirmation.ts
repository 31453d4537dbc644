// The status bar's word that an edit was saved. A refresh of the same tree
// looks at the newest change-log entry: one written since the last look that
// is neither an undo nor a redo (those name themselves) is an edit, made in
// this window or another one showing the tree, and the status names it.
// Entries that were there when the tree came on show are never announced.
// An action that says what it saved hands its words to the refresh that
// follows it; that look shows them in place of the plainer "Saved: …".

export interface ChangeEntry {
  id: number;
  action: string;
  label: string;
}

export class EditConfirmation {
  private newest: number | null = null;
  /** What the action that saved last said about it, until a look shows it. */
  private words: string | null = null;

  constructor(private readonly readNewest: () => Promise<readonly ChangeEntry[]>) {}

  /** Forgets the tree left behind; the next look only takes note of where its log stands. */
  forget(): void {
    this.newest = null;
    this.words = null;
  }

  /** An action's own account of what it saved, shown by the next look. */
  said(words: string): void {
    this.words = words;
  }

  /** The status text for an edit written since the last look, or null. */
  async check(): Promise<string | null> {
    let entries: readonly ChangeEntry[];
    try {
      entries = await this.readNewest();
    } catch {
      return this.takeWords();
    }
    const words = this.takeWords();
    const known = this.newest;
    // An empty log stands at 0: its first entry is news.
    const entry = entries[0] ?? { id: 0, action: "", label: "" };
    if (known !== null && entry.id <= known) return words;
    this.newest = entry.id;
    if (known === null || entry.action === "undo" || entry.action === "redo") return words;
    return words ?? `Saved: ${entry.label || "Edit"}`;
  }

  private takeWords(): string | null {
    const words = this.words;
    this.words = null;
    return words;
  }
}

// The shell's part of a refresh, on top of the window's tree tracker: after
// the tree is re-read, the selected person is re-read and the history depths
// are asked again. Answers overlap, so a person's answer counts only while
// that person is still selected in the same tree, and depths only while the
// same tree is on show (the tracker's epoch has not moved).
import type { RefreshOutcome, WindowTree } from "../api/windowTree";
import type { PersonDetail } from "../persons/treeRecords";

/** The back-end reads the shell adds to a refresh. */
export interface RefreshBackend {
  historyDepth(): Promise<[number, number]>;
  getPerson(id: number): Promise<PersonDetail>;
}

/** The shell state a refresh reads and changes. */
export interface RefreshView {
  selectedPerson(): number | null;
  personReread(detail: PersonDetail): void;
  /** The selected person could not be re-read. */
  selectionLost(): void;
  setDepths(undo: number, redo: number): void;
}

export class ShellRefresher {
  constructor(
    private readonly tree: WindowTree,
    private readonly backend: RefreshBackend,
    private readonly view: RefreshView,
  ) {}

  /** Re-reads the window's tree, then the person on show and the depths. */
  async refresh(): Promise<RefreshOutcome> {
    const outcome = await this.tree.refresh();
    if (outcome === "stale" || outcome === "failed") return outcome;
    const { tree, epoch } = this.tree.getState();
    if (tree === null) return outcome;
    const selected = this.view.selectedPerson();
    if (outcome === "same" && selected !== null) void this.reread(selected, epoch);
    try {
      const [undo, redo] = await this.backend.historyDepth();
      if (this.tree.getState().epoch === epoch) this.view.setDepths(undo, redo);
    } catch {
      // Depths that cannot be read keep the last ones shown.
    }
    return outcome;
  }

  private async reread(id: number, epoch: number): Promise<void> {
    const stillShown = () => this.view.selectedPerson() === id && this.tree.getState().epoch === epoch;
    try {
      const detail = await this.backend.getPerson(id);
      if (stillShown()) this.view.personReread(detail);
    } catch {
      if (stillShown()) this.view.selectionLost();
    }
  }
}

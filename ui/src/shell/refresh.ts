// The order in which a window re-reads its tree. Answers overlap: only the
// newest `tree_info` counts, a person re-read counts only while that person
// is still selected, and depths count only while the same tree is on show.
import { sameTree, type PersonDetail, type TreeInfo } from "./treeRecords";

/** The back-end reads a refresh makes. */
export interface RefreshBackend {
  treeInfo(): Promise<TreeInfo>;
  historyDepth(): Promise<[number, number]>;
  getPerson(id: number): Promise<PersonDetail>;
}

/** The window state a refresh reads and changes. */
export interface RefreshView {
  shownTree(): TreeInfo | null;
  selectedPerson(): number | null;
  /** Another tree (or none) is now open in the window. */
  switchTree(next: TreeInfo | null): void;
  /** The same tree with new information: store it and raise the revision. */
  updateTree(info: TreeInfo): void;
  personReread(detail: PersonDetail): void;
  /** The selected person could not be re-read. */
  selectionLost(): void;
  setDepths(undo: number, redo: number): void;
}

const NO_TREE = "no tree is open";

export class Refresher {
  private latest = 0;

  constructor(
    private readonly backend: RefreshBackend,
    private readonly view: RefreshView,
  ) {}

  /** Re-reads the window's tree; resolves once this refresh's own work is done or dropped. */
  async refresh(): Promise<void> {
    const number = ++this.latest;
    let info: TreeInfo;
    try {
      info = await this.backend.treeInfo();
    } catch (error) {
      if (number !== this.latest) return;
      if (String(error).includes(NO_TREE) && this.view.shownTree() !== null) this.view.switchTree(null);
      return;
    }
    if (number !== this.latest) return;

    if (!sameTree(this.view.shownTree(), info)) {
      this.view.switchTree(info);
    } else {
      this.view.updateTree(info);
      const selected = this.view.selectedPerson();
      if (selected !== null) void this.reread(selected, info);
    }

    try {
      const [undo, redo] = await this.backend.historyDepth();
      if (sameTree(this.view.shownTree(), info)) this.view.setDepths(undo, redo);
    } catch {
      // A depth that cannot be read keeps the last one shown.
    }
  }

  private async reread(id: number, info: TreeInfo): Promise<void> {
    const stillShown = () => this.view.selectedPerson() === id && sameTree(this.view.shownTree(), info);
    try {
      const detail = await this.backend.getPerson(id);
      if (stillShown()) this.view.personReread(detail);
    } catch {
      if (stillShown()) this.view.selectionLost();
    }
  }
}

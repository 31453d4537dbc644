// The Plan page of a window without a tree: how to start, and the recent
// trees.
import type { TreeInfo } from "../api/windowTree";
import type { FileAction } from "./planProps";
import { RecentTreesList } from "./RecentTreesList";

export interface WelcomeHomeProps {
  onFileAction: (action: FileAction) => void;
  onOpened?: (info: TreeInfo) => void;
  onRecentChanged?: () => void;
}

export function WelcomeHome({ onFileAction, onOpened, onRecentChanged }: WelcomeHomeProps) {
  const button = (id: FileAction, label: string, primary = false) => (
    <button type="button" className={primary ? "primary" : undefined} onClick={() => onFileAction(id)}>
      {label}
    </button>
  );
  return (
    <div className="m-home m-home--welcome">
      <h1 className="m-home__title">Welcome to Quorvel</h1>
      <p className="m-home__lead">
        Family trees are kept as files on this computer. Start a new one, or open, import or restore a tree you already have.
      </p>
      <section aria-labelledby="welcome-start-title">
        <h2 id="welcome-start-title">Start a new tree</h2>
        <p>
          Give the tree a name and choose where its file is kept; then add the first person. To bring in a GEDCOM or Family
          Tree Maker file, import it instead.
        </p>
        <div className="m-home__actions">
          {button("new", "Start a new tree…", true)}
          {button("open", "Open…")}
          {button("migrate", "Import…")}
          {button("restore", "Restore…")}
          {button("tree-browser", "Tree Browser…")}
        </div>
      </section>
      <section aria-labelledby="welcome-recent-title">
        <h2 id="welcome-recent-title">Recent trees</h2>
        <RecentTreesList emptyText="Trees you open appear here." onOpened={onOpened} onRecentChanged={onRecentChanged} />
      </section>
    </div>
  );
}

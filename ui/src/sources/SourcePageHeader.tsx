// The top of the Sources workspace's page: what the chosen group is (a
// source with its bibliography and repository, or the unlinked citations)
// and the actions on it — a new citation, and the "More" menu of sources,
// templates, the shell's managers and printing.
import { MenuButton, type MenuButtonItem } from "../kit/MenuButton";
import { freeFormNote, NO_CITATION_DETAIL, type MasterSource, type Repository } from "../citations/referenceNote";

export type SourceGroup = number | "unlinked" | null;

export interface SourcePageHeaderProps {
  group: SourceGroup;
  source: MasterSource | null;
  repository: Repository | null;
  loading: boolean;
  empty: boolean;
  onNewCitation: () => void;
  onNewSource: () => void;
  onEditSource: () => void;
  /** Runs a shell command by name, where the shell offers them. */
  onCommand?: (name: string) => void;
}

export function SourcePageHeader(props: SourcePageHeaderProps) {
  const { onCommand } = props;
  const items: MenuButtonItem[] = [
    { label: "New Source…", run: props.onNewSource },
    { label: "Edit Source and Template…", run: props.onEditSource, disabled: props.source === null },
    ...(onCommand
      ? (["separator", { label: "Manage Sources…", run: () => onCommand("manage-sources") }, { label: "Manage Repositories…", run: () => onCommand("manage-repositories") }] as const)
      : []),
    "separator",
    { label: "Print", run: () => window.print() },
  ];
  return (
    <header className="sources-head">
      <div className="sources-head__text">
        <GroupDescription {...props} />
      </div>
      <div className="sources-head__actions">
        <button type="button" className="primary" title="Add a source citation" onClick={props.onNewCitation}>
          New citation
        </button>
        <MenuButton label="More" ariaLabel="More source actions" title="Sources, templates, managers and printing" align="right" items={items} />
      </div>
    </header>
  );
}

function GroupDescription({ group, source, repository, loading, empty, onNewSource }: SourcePageHeaderProps) {
  if (group === "unlinked")
    return (
      <>
        <h1>Unlinked citations</h1>
        <p>Citations that are not attached to any fact. Link each one to the fact it supports, or delete it.</p>
      </>
    );
  if (source) {
    const bibliography = freeFormNote(source, NO_CITATION_DETAIL, null);
    const held = repository ? `Held by ${repository.name}${repository.address ? `, ${repository.address}` : ""}.` : "";
    return (
      <>
        <h1>{source.title}</h1>
        {bibliography && <p>{bibliography}</p>}
        {held && <p>{held}</p>}
        {source.comments && <p>{source.comments}</p>}
      </>
    );
  }
  if (empty)
    return (
      <>
        <h1>No sources yet.</h1>
        <button type="button" className="link" onClick={onNewSource}>
          Add a source
        </button>
      </>
    );
  return <h1>{loading ? "Sources" : "No source selected"}</h1>;
}

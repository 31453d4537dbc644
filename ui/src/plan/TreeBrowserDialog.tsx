// The Tree Browser: the recent trees and the trees found in the default
// tree folder, to find, sort, open or reveal one. A missing recent tree can
// only be removed from the list.
import { openTree, removeRecentTree, revealPath } from "../api/commands";
import { useState } from "react";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { detectPlatform } from "../kit/platform";
import { byteSize, timeFromSeconds } from "../treeFiles/planTexts";
import { treeBrowserRows, type TreeBrowserEntry, type TreeBrowserSort, type TreeBrowserTab } from "./treeBrowserRows";

interface TreeBrowserListing {
  entries: TreeBrowserEntry[];
  folder: string;
  problems: string[];
}

export interface TreeBrowserDialogProps {
  onClose: () => void;
  onNewTree: () => void;
  onOpened: (info: TreeInfo) => void;
  onRecentChanged?: () => void;
}

// Windows names the file manager Explorer and the Mac Finder; on Linux the
// desktop's file manager is called Files.
function revealLabel(): string {
  if (detectPlatform() === "apple") return "Show in Finder";
  return typeof navigator !== "undefined" && /Windows/i.test(navigator.userAgent) ? "Show in Explorer" : "Show in Files";
}

const REVEAL_LABEL = revealLabel();

function lastOpened(entry: TreeBrowserEntry): string {
  if (entry.opened_at) return timeFromSeconds(entry.opened_at);
  return entry.exists ? "Not opened in Quorvel" : "—";
}

export function TreeBrowserDialog({ onClose, onNewTree, onOpened, onRecentChanged }: TreeBrowserDialogProps) {
  const listing = useCommandQuery<TreeBrowserListing>("tree_browser");
  const action = useCommandAction();
  const [tab, setTab] = useState<TreeBrowserTab>("recent");
  const [find, setFind] = useState("");
  const [sort, setSort] = useState<TreeBrowserSort>("opened");
  const [selectedPath, setSelectedPath] = useState<string | null>(null);

  const entries = listing.data?.entries ?? [];
  const rows = treeBrowserRows(entries, tab, find, sort);
  const selected = rows.find((entry) => entry.path === selectedPath) ?? null;
  const problems = listing.data?.problems ?? [];

  const open = (entry: TreeBrowserEntry) =>
    void action.run(() => openTree({ path: entry.path })).then((info) => {
      if (!info) return;
      onRecentChanged?.();
      onOpened(info as TreeInfo);
    });

  const emptyText = () => {
    if (find.trim()) return "No trees match.";
    if (tab === "recent") return "No recent trees.";
    return problems.length ? "No trees could be listed; see the problem above." : "No trees found.";
  };

  return (
    <Dialog title="Tree Browser" size="wide" onClose={onClose}>
      <div role="tablist" aria-label="Trees" className="tree-browser__tabs">
        {(["recent", "all"] as const).map((id) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => setTab(id)}>
            {id === "recent" ? "Recent" : "All Trees"}
          </button>
        ))}
      </div>
      <p className="hint">All Trees lists recent trees and the trees in {listing.data?.folder || "the default tree location"}.</p>
      <div className="tree-browser__tools">
        <input type="search" aria-label="Find a tree by name" placeholder="Find a tree by name" value={find} onChange={(event) => setFind(event.target.value)} />
        <label>
          Sort by{" "}
          <select value={sort} onChange={(event) => setSort(event.target.value as TreeBrowserSort)}>
            <option value="opened">Last opened</option>
            <option value="name">Name</option>
            <option value="size">Size</option>
          </select>
        </label>
      </div>
      <ErrorBanner error={listing.error ?? action.error} onDismiss={action.error ? action.clearError : undefined} />
      {problems.length > 0 && (
        <div className="notice" role="status">
          <p>Some trees may be missing from this list.</p>
          <ul>
            {problems.map((problem) => (
              <li key={problem}>{problem}</li>
            ))}
          </ul>
        </div>
      )}
      {listing.loading && !listing.data ? (
        <p className="hint">Looking for trees…</p>
      ) : rows.length === 0 ? (
        listing.data && <p className="hint">{emptyText()}</p>
      ) : (
        <table className="tree-browser__table" aria-label="Trees">
          <thead>
            <tr>
              <th>Name</th>
              <th>Location</th>
              <th>Size</th>
              <th>Last opened</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((entry) => (
              <tr
                key={entry.path}
                aria-selected={entry.path === selectedPath}
                className={entry.path === selectedPath ? "is-selected" : undefined}
                onClick={() => setSelectedPath(entry.path)}
                onDoubleClick={() => entry.exists && !entry.open && open(entry)}
              >
                <td>
                  {entry.name}
                  {entry.open ? " — open now" : ""}
                </td>
                <td>{entry.folder}</td>
                <td>{entry.exists ? byteSize(entry.size) : "File not found"}</td>
                <td>{lastOpened(entry)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {selected && (
        <div className="tree-browser__detail">
          <strong>{selected.name}</strong>
          <p>{selected.path}</p>
          <p>
            {selected.exists
              ? `${byteSize(selected.size)} · modified ${timeFromSeconds(selected.modified)}`
              : "This file could not be found. It may have been moved, renamed or deleted; Quorvel has not changed it."}
          </p>
        </div>
      )}
      <div className="dialog-actions">
        <button type="button" onClick={onNewTree}>
          New Tree…
        </button>
        <button type="button" onClick={listing.refresh}>
          Refresh
        </button>
        {selected && selected.recent && !selected.exists && (
          <button
            type="button"
            onClick={() =>
              void action.run(() => removeRecentTree({ path: selected.path })).then(() => {
                listing.refresh();
                onRecentChanged?.();
              })
            }
          >
            Remove from Recent
          </button>
        )}
        <button type="button" disabled={!selected || !selected.exists} onClick={() => selected && void action.run(() => revealPath({ path: selected.path }))}>
          {REVEAL_LABEL}
        </button>
        <button type="button" className="primary" disabled={!selected || !selected.exists || selected.open || action.busy} onClick={() => selected && open(selected)}>
          Open Tree
        </button>
      </div>
    </Dialog>
  );
}

// The header over the three library workspaces in the modern interface:
// the title and a tab per section, each with its count when known.
import type { ShellCommands } from "../menus/menuModel";

export interface LibraryHeaderProps {
  workspace: "sources" | "places" | "media";
  commands: ShellCommands;
  counts: { master_sources: number; places: number; media: number } | null;
}

const SECTIONS = [
  ["sources", "Sources", "view-sources", "master_sources"],
  ["places", "Places", "view-places", "places"],
  ["media", "Media", "view-media", "media"],
] as const;

export function LibraryHeader({ workspace, commands, counts }: LibraryHeaderProps) {
  const numbers = new Intl.NumberFormat();
  return (
    <div className="m-library-head">
      <h1>Library</h1>
      <nav aria-label="Library sections">
        {SECTIONS.map(([id, label, command, count]) => (
          <button
            key={id}
            type="button"
            aria-current={workspace === id ? "page" : undefined}
            disabled={!commands[command] || commands[command]!.disabled}
            onClick={() => commands[command]?.run()}
          >
            {label}
            {counts && <span className="m-library-head__count"> {numbers.format(counts[count])}</span>}
          </button>
        ))}
      </nav>
    </div>
  );
}

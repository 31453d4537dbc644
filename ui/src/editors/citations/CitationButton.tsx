// The sources button beside a fact or the name: how many citations the
// record has, and a menu to see them, cite a source for it or link a
// citation already in the tree. A fact that is not entered yet cannot be
// cited, so the button waits for it.
import { useState } from "react";
import { Dialog } from "../../kit/Dialog";
import { Icon } from "../../kit/Icon";
import { MenuButton, type MenuButtonItem } from "../../kit/MenuButton";
import { CitationEditorDialog } from "../../citations/CitationEditorDialog";
import { FindCitationDialog } from "../../citations/FindCitationDialog";
import { RecordCitationsPanel } from "../../citations/RecordCitationsPanel";

export interface CitationTarget {
  kind: "fact" | "person";
  id: number;
}

export interface CitationButtonProps {
  /** The fact, or the person for the name; null while the fact does not exist. */
  target: CitationTarget | null;
  label: string;
  subject: string;
  count: number;
  revision: number;
  onChanged: () => void;
  disabled?: boolean;
}

type Opened = "attached" | "add" | "find";

export function citationButtonTitle(target: CitationTarget | null, label: string, count: number): string {
  if (!target) return `Enter the ${label} fact before adding a source citation`;
  return count > 0 ? `Source citations (${count} attached)` : "Source citations";
}

/** The menu's items: the attached list only when there is something to list. */
function citationMenuItems(count: number, open: (what: Opened) => void): MenuButtonItem[] {
  return [
    ...(count > 0 ? [{ label: "Attached Source Citations…", run: () => open("attached") }] : []),
    { label: "Add New Source Citation…", run: () => open("add") },
    { label: "Use Existing Source Citation…", run: () => open("find") },
  ];
}

export function CitationButton({ target, label, subject, count, revision, onChanged, disabled }: CitationButtonProps) {
  const [opened, setOpened] = useState<Opened | null>(null);
  const caption = `${label} of ${subject}`;
  const close = () => setOpened(null);
  const closeChanged = () => {
    setOpened(null);
    onChanged();
  };
  return (
    <>
      <MenuButton
        className="citation-button"
        label={
          <>
            <Icon name="sources" />
            <span className="citation-count">{count}</span>
          </>
        }
        // The count is what the button shows, so its name ends with it.
        ariaLabel={`${label} source citations, ${count}`}
        title={citationButtonTitle(target, label, count)}
        disabled={disabled || !target}
        items={citationMenuItems(count, setOpened)}
      />
      {opened === "attached" && target && (
        <Dialog title={`Attached Source Citations for ${caption}`} size="wide" onClose={close}>
          <RecordCitationsPanel target={target} label={label} subject={subject} revision={revision} onChanged={onChanged} />
        </Dialog>
      )}
      {opened === "add" && target && (
        <CitationEditorDialog title={`Add Source Citation for ${caption}`} citation={null} target={target} revision={revision} onClose={close} onSaved={closeChanged} />
      )}
      {opened === "find" && target && (
        <FindCitationDialog title={`Find Source Citation for ${caption}`} target={target} revision={revision} onClose={close} onLinked={closeChanged} />
      )}
    </>
  );
}

// The sources button beside a fact or the name: how many citations the
// record has, and a menu to cite a source for it. A fact that is not
// entered yet cannot be cited, so the button waits for it.
import { useState } from "react";
import { Icon } from "../../kit/Icon";
import { MenuButton, type MenuButtonItem } from "../../kit/MenuButton";
import { CitationEditorDialog } from "../../sources/CitationEditorDialog";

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

export function citationButtonTitle(target: CitationTarget | null, label: string, count: number): string {
  if (!target) return `Enter the ${label} fact before adding a source citation`;
  return count > 0 ? `Source citations (${count} attached)` : "Source citations";
}

export function CitationButton({ target, label, subject, count, revision, onChanged, disabled }: CitationButtonProps) {
  const [adding, setAdding] = useState(false);
  const caption = `${label} of ${subject}`;
  const items: MenuButtonItem[] = [{ label: "Add New Source Citation…", run: () => setAdding(true) }];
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
        ariaLabel={`${label} source citations`}
        title={citationButtonTitle(target, label, count)}
        disabled={disabled || !target}
        items={items}
      />
      {adding && target && (
        <CitationEditorDialog
          title={`Add Source Citation for ${caption}`}
          citation={null}
          target={target}
          revision={revision}
          onClose={() => setAdding(false)}
          onSaved={() => {
            setAdding(false);
            onChanged();
          }}
        />
      )}
    </>
  );
}

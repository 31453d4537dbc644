// The Research tags section: the tags on the current person and the others,
// each a button that attaches or removes it, and the form that creates a
// tag (and attaches it at once when a person is current).
import { createTag, linkTag } from "../api/commands";
import { useState } from "react";
import { invoke } from "../api/bridge";
import type { ActionState } from "../api/hooks";
import { useIsModernInterface } from "../kit/interface";
import { tagDotClass, type ResearchTag } from "../records/taskView";

interface ResearchTagsProps {
  tags: readonly ResearchTag[];
  attached: readonly ResearchTag[];
  person: { id: number; name: string } | null;
  action: ActionState;
}

function TagList({ label, tags, disabled, onToggle }: {
  label: string;
  tags: readonly ResearchTag[];
  disabled: boolean;
  onToggle: (tag: ResearchTag) => void;
}) {
  return (
    <p className="m-tag-line" aria-label={label}>
      {label}:{" "}
      {tags.length === 0
        ? "none"
        : tags.map((tag, index) => (
            <span key={tag.id}>
              {index > 0 && ", "}
              <button type="button" className="m-tag" disabled={disabled} onClick={() => onToggle(tag)}>
                <span className={tagDotClass(tag.color)} aria-hidden="true" />
                {tag.name}
              </button>
            </span>
          ))}
      .
    </p>
  );
}

export function ResearchTags({ tags, attached, person, action }: ResearchTagsProps) {
  const [name, setName] = useState("");
  const attachedIds = new Set(attached.map((tag) => tag.id));
  const target = person ? { kind: "person", id: person.id } : null;
  const toggle = (tag: ResearchTag) => {
    if (!target) return;
    const command = attachedIds.has(tag.id) ? "unlink_tag" : "link_tag";
    void action.run(() => invoke(command, { tagId: tag.id, target }));
  };
  const create = async () => {
    const made = await action.run(async () => {
      const id = await createTag({ name: name.trim(), color: null });
      if (target && typeof id === "number") await linkTag({ tagId: id, target });
      return id;
    });
    if (made !== undefined) setName("");
  };

  const modern = useIsModernInterface();
  const classicList = (
    <p className="research-tags">
      {tags.map((tag) => (
        <button key={tag.id} type="button" aria-pressed={attachedIds.has(tag.id)} disabled={!person || action.busy} onClick={() => toggle(tag)}>
          {attachedIds.has(tag.id) ? `✓ ${tag.name}` : tag.name}
        </button>
      ))}
    </p>
  );
  const hint = modern
    ? person
      ? `Choose a tag to attach it to ${person.name} or remove it.`
      : "Open a person to attach or remove research tags."
    : person
      ? `Click a tag to attach it to or remove it from ${person.name}.`
      : "Select a person in People to attach or remove research tags.";
  return (
    <section aria-labelledby="research-tags-title" className="m-research__tags">
      <h2 id="research-tags-title">Research tags</h2>
      {tags.length === 0 ? (
        <p className="hint">No research tags yet. Create one below.</p>
      ) : !modern ? (
        classicList
      ) : person ? (
        <>
          <TagList label={`Attached to ${person.name}`} tags={tags.filter((tag) => attachedIds.has(tag.id))} disabled={action.busy} onToggle={toggle} />
          <TagList label="Other tags" tags={tags.filter((tag) => !attachedIds.has(tag.id))} disabled={action.busy} onToggle={toggle} />
        </>
      ) : (
        <TagList label="Tags" tags={tags} disabled onToggle={toggle} />
      )}
      <p className="hint">{hint}</p>
      <form
        aria-label="New research tag"
        className="m-research__form"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <input aria-label="New research tag" placeholder="New tag name" value={name} onChange={(event) => setName(event.target.value)} />
        <button type="submit" disabled={action.busy}>
          {person ? "Create and attach tag" : "Create tag"}
        </button>
      </form>
    </section>
  );
}

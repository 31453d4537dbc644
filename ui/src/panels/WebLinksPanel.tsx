// The web links of one record: add one, edit name and address in place,
// open it in the browser through the back end, or delete it.
import { deleteWebLink, openWebLink, saveWebLink } from "../api/commands";
import { useState } from "react";
import { useCommandAction } from "../api/hooks";
import { EmptyState } from "../kit/EmptyState";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ActionsTableHead } from "./ActionsTableHead";
import { ConfirmDeleteButton } from "./ConfirmDeleteButton";
import { deleteWebLinkQuestion, webLinkOpenTitle, webLinksEmptyHint } from "../records/recordPanelTexts";
import { canOpenWebLink } from "../records/recordWords";
import { EditableCell } from "./EditableCell";
import type { RecordTarget, WebLink } from "./useRecordAttachments";

export interface WebLinksPanelProps {
  target: RecordTarget;
  links: readonly WebLink[];
  onChanged: () => void;
}

export function WebLinksPanel({ target, links, onChanged }: WebLinksPanelProps) {
  const [title, setTitle] = useState("");
  const [url, setUrl] = useState("");
  const action = useCommandAction(onChanged);
  const empty = webLinksEmptyHint(target.kind);

  const add = async () => {
    const id = await action.run(() => saveWebLink({ id: null, target, title: title.trim(), url: url.trim() }));
    if (id === undefined) return;
    setTitle("");
    setUrl("");
  };
  // An empty address keeps the stored link.
  const edit = async (link: WebLink, next: { title: string; url: string }) =>
    next.url.trim() !== "" &&
    (await action.run(() => saveWebLink({ id: link.id, target: null, title: next.title, url: next.url }))) !== undefined;

  return (
    <div className="record-panel web-links-panel">
      <form
        className="record-panel__form"
        onSubmit={(event) => {
          event.preventDefault();
          void add();
        }}
      >
        <input aria-label="New web link name" placeholder="Name" value={title} onChange={(event) => setTitle(event.target.value)} />
        <input
          aria-label="New web link address"
          placeholder="Web address, e.g. https://www.example.org/records"
          value={url}
          onChange={(event) => setUrl(event.target.value)}
        />
        <button type="submit" disabled={action.busy || url.trim() === ""}>
          New
        </button>
      </form>
      {links.length === 0 ? (
        <EmptyState title={empty.title}>{empty.text}</EmptyState>
      ) : (
        <table className="record-panel__table">
          <ActionsTableHead columns={["Name", "Web Address"]} />
          <tbody>
            {links.map((link) => {
              const openable = canOpenWebLink(link.url);
              return (
                <tr key={link.id}>
                  <td>
                    <EditableCell value={link.title} label={`Name of ${link.title || link.url}`} onCommit={(text) => edit(link, { title: text, url: link.url })} />
                  </td>
                  <td>
                    <EditableCell value={link.url} label={`Address of ${link.title || link.url}`} onCommit={(text) => edit(link, { title: link.title, url: text })} />
                  </td>
                  <td>
                    <button type="button" disabled={!openable} title={webLinkOpenTitle(openable)} onClick={() => void action.run(() => openWebLink({ id: link.id }))}>
                      Go
                    </button>
                    <ConfirmDeleteButton question={deleteWebLinkQuestion(link)} onDelete={() => void action.run(() => deleteWebLink({ id: link.id }))} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
    </div>
  );
}

// The choice of the repository a source is kept at, with a first entry for
// none; the forms that hold a source's repository share it.
import type { Repository } from "./referenceNote";

export interface RepositorySelectProps {
  id?: string;
  value: number | null;
  repositories: readonly Repository[];
  /** The words of the first entry, which stands for no repository. */
  noneLabel: string;
  onChange: (repositoryId: number | null) => void;
}

export function RepositorySelect({ id, value, repositories, noneLabel, onChange }: RepositorySelectProps) {
  return (
    <select id={id} value={value ?? ""} onChange={(event) => onChange(event.target.value ? Number(event.target.value) : null)}>
      <option value="">{noneLabel}</option>
      {repositories.map((repository) => (
        <option key={repository.id} value={repository.id}>
          {repository.name}
        </option>
      ))}
    </select>
  );
}

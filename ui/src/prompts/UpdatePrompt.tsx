// The question whether to check for updates at every start; mounted only
// after the usage question has settled, so the two never show together.
import { QuestionDialog } from "./QuestionDialog";
import { UPDATE_HOST } from "./updateHost";
import { usePromptQuestion } from "./usePromptQuestion";

export function UpdatePrompt() {
  const question = usePromptQuestion("update_prompt_needed", "answer_update_prompt", "check");
  if (question.phase !== "shown") return null;
  return (
    <QuestionDialog
      title="Check for Updates Automatically?"
      hint="You can change this at any time in Tools → Options… → General → When Quorvel Starts. Help → Check for Updates… checks at any time."
      decline="Not Now"
      accept="Check Automatically"
      answering={question.answering}
      onAnswer={question.answer}
      onClose={question.dismiss}
    >
      <p>
        Should Quorvel check for a newer version each time it starts? New versions bring fixes, including for problems
        that could affect your trees.
      </p>
      <p>
        It only contacts <strong>{UPDATE_HOST}</strong> to see whether a newer version exists, and asks before
        installing anything. Nothing from your trees is sent.
      </p>
    </QuestionDialog>
  );
}

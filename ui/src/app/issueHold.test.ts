import { describe, expect, it } from 'vitest';
import { afterIssue, holdWhileIssuing, issueRunning } from './issueHold';

describe('the hold of a running issue', () => {
  it('runs a move at once when nothing is issued', () => {
    const seen: string[] = [];
    afterIssue(() => seen.push('new'));
    expect(seen).toEqual(['new']);
  });

  it.each([
    ['succeeds', true],
    ['fails', false],
  ])('queues moves until the issue %s, then runs them in order', async (_name, ok) => {
    const seen: string[] = [];
    let end!: () => void;
    const work = new Promise<void>((resolve, reject) => (end = ok ? resolve : () => reject(new Error('refused'))));
    const held = holdWhileIssuing(work).catch(() => undefined);
    afterIssue(() => seen.push('new'));
    afterIssue(() => seen.push('invoices'));
    expect(issueRunning()).toBe(true);
    await Promise.resolve();
    expect(seen).toEqual([]);
    end();
    await held;
    await new Promise((r) => setTimeout(r, 0));
    expect(seen).toEqual(['new', 'invoices']);
    expect(issueRunning()).toBe(false);
  });
});

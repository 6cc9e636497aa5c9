// The Diagnostics dialog after a finished run (Settings > Diagnostics).
export const scenes = [
  {
    name: 'diagnostics',
    async open(page) {
      await page.getByRole('navigation', { name: 'Tovrin navigation' }).getByText('Settings').click();
      await page.getByRole('button', { name: 'Diagnostics' }).or(page.getByRole('link', { name: 'Diagnostics' })).first().click();
      await page.getByText(/All checks passed|Some checks failed|The self-test could not run/).first().waitFor({ timeout: 180_000 });
      await page.waitForTimeout(300);
    },
  },
];

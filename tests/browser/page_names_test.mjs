// Pages whose project files ask for names the page already gives another
// file: each file keeps a name of its own, and the page shows each one.
// - presentation ("noms" fixture): the zones' sounds "Été.wav" (a second
//   long) and "ete.wav" (half a second) both fold into "ete.wav";
// - exercise: a help document named "jquery_min.js", the page's own script.
//
//   node page_names_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { launchBrowser, openMadePresentationPage, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const shots = outputDir('browser/names');
const cleanups = [];

after(async () => {
    for (const cleanup of cleanups) await cleanup();
});

// The duration of the sound a page's audio element offers first, loaded anew.
const durationOf = (page, selector) =>
    page.evaluate(
        (sel) =>
            new Promise((resolve, reject) => {
                const src = document.querySelector(`${sel} audio source`).src;
                const sound = new Audio(src);
                sound.addEventListener('loadedmetadata', () => resolve({ src: decodeURIComponent(src.split('/').slice(-2).join('/')), duration: sound.duration }));
                sound.addEventListener('error', () => reject(new Error(`cannot load ${src}`)));
            }),
        selector,
    );

test('two zones whose sounds fold into one name each play their own sound', async () => {
    const made = await openMadePresentationPage('noms');
    cleanups.push(made.close);
    const { page, errors } = made;
    const first = await durationOf(page, '#divint1');
    const second = await durationOf(page, '#divint2');
    assert.notEqual(first.src, second.src);
    assert.ok(Math.abs(first.duration - 1) < 0.05, `first zone: ${JSON.stringify(first)}`);
    assert.ok(Math.abs(second.duration - 0.5) < 0.05, `second zone: ${JSON.stringify(second)}`);
    await page.screenshot({ path: path.join(shots, 'presentation-noms.png') });
    assert.deepEqual(errors, []);
});

test("a help document named like the page's script leaves the script intact", async () => {
    const work = tempFolder('vellumo-exercise-names-');
    let browser;
    cleanups.push(async () => {
        if (browser) await browser.close();
        fs.rmSync(work, { recursive: true, force: true });
    });
    const project = runDriver('exercise_page_fixture', [work, '--help-document', 'jquery_min.js']);
    const pagePath = runDriver('vellumo_makeexercise', [project]);
    browser = await launchBrowser();
    const { page, errors } = await openPage(browser.context, pagePath);
    await page.waitForFunction(() => document.querySelectorAll('#item .dpl').length > 0);
    const state = await page.evaluate(() => ({
        jquery: typeof window.jQuery,
        helpRan: window.helpDocumentRan === true,
        help: /Affich\('([^']*)'\)/.exec(document.querySelector('button.FuncButton').getAttribute('onclick'))[1],
    }));
    assert.deepEqual(state, { jquery: 'function', helpRan: false, help: 'jquery_min_2.js' });
    // The help button opens the document itself, under its own name.
    const html = path.dirname(pagePath);
    assert.equal(fs.readFileSync(path.join(html, state.help), 'utf8'), fs.readFileSync(path.join(work, 'jquery_min.js'), 'utf8'));
    await page.screenshot({ path: path.join(shots, 'exercise-help-document.png') });
    assert.deepEqual(errors, []);
});

function warn_view_count (pixels, kept, lead)
% warn_view_count (PIXELS, KEPT)
% warn_view_count (PIXELS, KEPT, LEAD)
%
% One view, or views given more than once, calibrate with sigma that look
% better than the data are: warnings catadioptric:calibrate:oneView and
% duplicateViews over the views KEPT of PIXELS, led by LEAD (default none).

  if (nargin < 3)
    lead = '';
  end
  if (numel (kept) == 1)
    warning ('catadioptric:calibrate:oneView', ...
             ['%sOne view is calibrated: its sigma hold for this view only; views of the ' ...
              'board in several poses determine the camera'], lead);
  end
  % Views compared whole only where a summary of them agrees.
  summary = cellfun (@(uv) sum (uv(~isnan (uv))), pixels(kept));
  copy_of = zeros (1, numel (kept));
  for a = 1:numel (kept)
    for b = a+1:numel (kept)
      if (copy_of(b) == 0 && summary(a) == summary(b) ...
          && isequaln (pixels{kept(a)}, pixels{kept(b)}))
        copy_of(b) = kept(a);
      end
    end
  end
  if (any (copy_of))
    originals = unique (copy_of(copy_of > 0));
    parts = cell (1, numel (originals));
    for k = 1:numel (originals)
      parts{k} = sprintf ('view %d is repeated as view(s) %s', originals(k), ...
                          strjoin (arrayfun (@num2str, kept(copy_of == originals(k)), ...
                                             'UniformOutput', false), ', '));
    end
    warning ('catadioptric:calibrate:duplicateViews', ...
             ['%sThe same view is given more than once (%s): copies add no information ' ...
              'but shrink every sigma; give each view once'], lead, strjoin (parts, '; '));
  end
end

function out = camera_remap (img, args)
% out = camera_remap (IMG, ARGS): the method remap of CataCamera and
% OmniLines (see their help).  ARGS begins with a plan of rectify_plan, or
% with the map's mu and mv.

  id = UnifiedSphereCamera.FunctionIDs.camera_kernels;
  if (isempty (args))
    error ('catadioptric:arguments', 'remap takes img and a plan, or img, mu and mv');
  end
  map = args{1};
  args = args(2:end);
  if (isstruct (map))
    [~, opt] = view_options ('remap', args, struct ('Fill', 0, 'Threads', 0), false);
    plan = checked_plan (map);
    if (~isequal ([size(img, 1) size(img, 2)], plan.image_size))
      error ('catadioptric:imageSize', 'remap: img is %d x %d, the plan was made for images of %d x %d', ...
             size (img, 1), size (img, 2), plan.image_size(1), plan.image_size(2));
    end
    out = module_call ('catadioptric:arguments', @camera_kernels, id.remap_plan, img, plan.mu, plan.mv, plan.index, plan.fractions, ...
                          plan.image_size, opt.Fill, opt.Threads);
    return;
  end
  if (isempty (args))
    error ('catadioptric:arguments', 'remap takes img and a plan, or img, mu and mv');
  end
  [~, opt] = view_options ('remap', args(2:end), struct ('Fill', 0, 'Threads', 0), false);
  out = module_call ('catadioptric:arguments', @camera_kernels, id.remap, img, map, args{1}, ...
                    opt.Fill, opt.Threads);
end

function plan = checked_plan (plan)
% A plan as rectify_plan makes it, or catadioptric:arguments.
  fields = {'mu', 'mv', 'index', 'fractions', 'image_size'};
  if (~isscalar (plan) || ~all (isfield (plan, fields)))
    error ('catadioptric:arguments', 'remap: the plan must be a struct of rectify_plan (fields %s)', strjoin (fields, ', '));
  end
end
